/*
 * Carries SDL events into the engine's event system. AttachWindowInput registers a listener on the
 * window; for each event it reads the window's present size, has TranslateSdlEvent build an
 * InputEvent, and posts that only when the translation returns true. Mouse positions are scaled
 * from window units and touches from fractions, both ending in screen pixels with y pointing up.
 */
#include "engine/events/sdl/SdlInput.h"

#include <SDL.h>

#include "engine/events/EventSystem.h"
#include "engine/player/Screen.h"
#include "engine/render/sdl/WindowOutput.h"

namespace engine {
namespace {

// SDL's codes for letters and digits are their ASCII values, so a range check and an offset
// suffice: SDLK_c gives Key::A + 2. Keypad digits have codes outside these ranges and come out as
// Unknown.
Key KeyOf(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    default:
      break;
  }
  if (code >= SDLK_a && code <= SDLK_z)
    return static_cast<Key>(static_cast<int>(Key::A) + (code - SDLK_a));
  if (code >= SDLK_0 && code <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (code - SDLK_0));
  return Key::Unknown;
}

PointerButton ButtonOf(Uint8 button) {
  if (button == SDL_BUTTON_RIGHT) return PointerButton::Right;
  if (button == SDL_BUTTON_MIDDLE) return PointerButton::Middle;
  return PointerButton::Left;
}

}  // namespace

bool TranslateSdlEvent(const SDL_Event& event, int windowWidth, int windowHeight, int screenWidth,
                       int screenHeight, InputEvent& out) {
  // Guards the divisions below; in this case alone `out` is left untouched.
  if (windowWidth <= 0 || windowHeight <= 0) return false;
  // Window units and screen pixels can differ in size. With an 800x600 window and a 1600x1200
  // screen both factors are 2, and window point (100, 50) becomes (200, 1200 - 100) = (200, 1100).
  const float sx = static_cast<float>(screenWidth) / static_cast<float>(windowWidth);
  const float sy = static_cast<float>(screenHeight) / static_cast<float>(windowHeight);
  const auto toScreen = [&](float x, float y) {
    return Vector2{x * sx, static_cast<float>(screenHeight) - y * sy};
  };
  // Clears whatever the caller passed in, so fields an event type doesn't set keep their defaults.
  // A later false return can leave `out` partly filled, so it counts only on true.
  out = InputEvent{};
  out.origin = InputEvent::Origin::Device;
  switch (event.type) {
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) return false;
      out.type = InputEvent::Type::PointerMove;
      out.position =
          toScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID) return false;
      // Other buttons must stop here, because ButtonOf turns anything it doesn't know into Left.
      if (event.button.button != SDL_BUTTON_LEFT && event.button.button != SDL_BUTTON_RIGHT &&
          event.button.button != SDL_BUTTON_MIDDLE)
        return false;
      out.type = event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Type::PointerDown
                                                   : InputEvent::Type::PointerUp;
      out.button = ButtonOf(event.button.button);
      out.position =
          toScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      return true;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) return false;
      int x = 0, y = 0;
      // The position comes from SDL's current mouse state, not from the wheel event.
      SDL_GetMouseState(&x, &y);
      // SDL negates the wheel amounts when the direction is flipped; multiplying by -1 turns them
      // back.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      out.type = InputEvent::Type::Scroll;
      out.position = toScreen(static_cast<float>(x), static_cast<float>(y));
      out.scroll = {static_cast<float>(event.wheel.x) * flip,
                    static_cast<float>(event.wheel.y) * flip};
      return true;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      // Finger positions are fractions of the window.
      out.type = event.type == SDL_FINGERDOWN ? InputEvent::Type::PointerDown
                 : event.type == SDL_FINGERUP ? InputEvent::Type::PointerUp
                                              : InputEvent::Type::PointerMove;
      // The mask keeps touch ids within 0 to 1023, apart from the mouse's negative ids; finger id
      // 1025 becomes 1.
      out.pointerId = static_cast<int>(event.tfinger.fingerId & 0x3ff);
      out.position = {event.tfinger.x * static_cast<float>(screenWidth),
                      (1 - event.tfinger.y) * static_cast<float>(screenHeight)};
      return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.key.repeat != 0) return false;
      out.type = event.type == SDL_KEYDOWN ? InputEvent::Type::KeyDown : InputEvent::Type::KeyUp;
      out.key = KeyOf(event.key.keysym.sym);
      return out.key != Key::Unknown;
    default:
      return false;
  }
}

void AttachWindowInput(WindowOutput& window) {
  // The listener keeps a reference to the window, so the window must outlive it. Size and event
  // system are looked up per event, so a resize or a change of current Player takes effect at
  // once.
  window.AddEventListener([&window](const SDL_Event& event) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window.Window(), &w, &h);
    InputEvent input;
    if (TranslateSdlEvent(event, w, h, Screen::Width(), Screen::Height(), input))
      EventSystem::Current().Post(input);
  });
}

}  // namespace engine
