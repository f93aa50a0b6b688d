/*
 * Opens a window, draws each frame into its back buffer and shows it on Present. ReadPixels
 * belongs between Draw and Present, since SDL does not keep the back buffer's content after
 * presenting. PumpEvents empties SDL's queue, notes a wish to close and hands every event to the
 * listeners.
 */
#include "engine/render/sdl/WindowOutput.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {

// SDL falls back to its "offscreen" driver when no display server answers: a window there is
// shown to nobody, so it does not count as a display.
bool WindowOutput::DisplayAvailable() {
  // Video is started only if it is not running yet, and stays running after a successful check, so
  // the constructor can open its window straight away.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const char* driver = SDL_GetCurrentVideoDriver();
  const bool real = driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
                    std::strcmp(driver, "dummy") != 0 && SDL_GetNumVideoDisplays() > 0;
  if (!real) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return real;
}

void WindowOutput::FitToDisplay(int& width, int& height) {
  SDL_Rect usable{};
  // Without a readable display the caller's size stays untouched.
  if (!DisplayAvailable() || SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.h <= 0) return;
  // The tightest limit wins: 1000×2000 on a usable 1600×1000 gives min(1, 0.45, 1.44) = 0.45, so
  // 450×900.
  const double scale = std::min({1.0, 0.9 * usable.h / height, 0.9 * usable.w / width});
  width = std::max(1, static_cast<int>(width * scale));
  height = std::max(1, static_cast<int>(height * scale));
}

WindowOutput::WindowOutput(const std::string& title, int width, int height) {
  if (!DisplayAvailable())
    throw std::runtime_error(std::string("no display to open a window on: ") + SDL_GetError());
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr)
    throw std::runtime_error(std::string("cannot open a window: ") + SDL_GetError());
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  // A constructor that throws gets no destructor call, so the window has to be destroyed here.
  if (renderer_ == nullptr) {
    SDL_DestroyWindow(window_);
    throw std::runtime_error(std::string("cannot draw in the window: ") + SDL_GetError());
  }
  rasteriser_ = std::make_unique<SdlRasteriser>(renderer_);
}

// Textures go before their renderer, and the renderer before its window.
WindowOutput::~WindowOutput() {
  rasteriser_.reset();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
}

// Asks the renderer, not the window, because on a high-density display a window of 800×600 units
// may have 1600×1200 pixels.
bool WindowOutput::PixelSize(int& width, int& height) const {
  return SDL_GetRendererOutputSize(renderer_, &width, &height) == 0 && width > 0 && height > 0;
}

void WindowOutput::Draw(const DrawList& list, int /*width*/, int /*height*/, Color clear) {
  rasteriser_->Draw(list, clear);
  drawn_ = true;
}

void WindowOutput::Present() {
  SDL_RenderPresent(renderer_);
}

bool WindowOutput::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!drawn_ || !PixelSize(width, height)) return false;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) ==
         0;
}

void WindowOutput::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    // The flag is not cleared again, and the closing event still goes on to the listeners.
    if (event.type == SDL_QUIT ||
        (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
      closeRequested_ = true;
    }
    // Listeners run in the order they were added. One must not add or remove listeners while it is
    // called, as that would invalidate this loop's iterators.
    for (const auto& [id, listener] : listeners_)
      listener(event);
  }
}

// Ids count up from 1 and are not reused after a removal, so an outdated id cannot remove somebody
// else's listener.
int WindowOutput::AddEventListener(EventListener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void WindowOutput::RemoveEventListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

}  // namespace engine
