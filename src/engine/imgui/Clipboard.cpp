/*
 * Passes text to and from SDL's clipboard, provided its video subsystem is running.
 */
#include "engine/imgui/Clipboard.h"

#include <SDL.h>

namespace engine {

bool SetClipboardText(const std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  return SDL_SetClipboardText(text.c_str()) == 0;
}

bool GetClipboardText(std::string& text) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  char* copied = SDL_GetClipboardText();
  if (copied == nullptr) return false;
  text = copied;
  // SDL allocated this string for the caller, so it is freed once copied.
  SDL_free(copied);
  return true;
}

}  // namespace engine
