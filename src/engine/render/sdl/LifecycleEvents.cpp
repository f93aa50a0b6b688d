/*
 * Sorts SDL events in two steps, first by event type and then, for window events, by their
 * sub-type, and posts the matching pause or focus message to the player.
 */
#include "engine/render/sdl/LifecycleEvents.h"

#include "engine/player/Player.h"

namespace engine {

void ForwardLifecycleEvent(Player& player, const SDL_Event& event) {
  switch (event.type) {
    case SDL_APP_WILLENTERBACKGROUND:
      player.PostApplicationPause(true);
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      player.PostApplicationPause(false);
      return;
    // Only window events carry a meaningful event.window, so they alone leave this switch for the
    // next one.
    case SDL_WINDOWEVENT:
      break;
    default:
      return;
  }
  switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      player.PostApplicationPause(true);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      player.PostApplicationPause(false);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      player.PostApplicationFocus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      player.PostApplicationFocus(false);
      break;
    default:
      break;
  }
}

}  // namespace engine
