/*
 * Feeds hand-built SDL events to engine::TranslateSdlEvent and compares each result, printed as a
 * line of text, with the expected one. An event is changed field by field within a group and reset
 * with SDL_Event{} between groups, so later cases of a group keep what earlier ones set. An event
 * that is refused reads as "-".
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/events/InputFile.h"
#include "engine/events/sdl/SdlInput.h"

namespace {

using engine::InputEvent;

// A 360 x 640 window showing a 720 x 1280 screen: window points are doubled and y is flipped.
std::string Translate(const SDL_Event& event) {
  InputEvent out;
  if (!engine::TranslateSdlEvent(event, 360, 640, 720, 1280, out)) return "-";
  EXPECT_EQ(out.origin, InputEvent::Origin::Device);
  return engine::FormatInputEvent(1, out);
}

TEST(SdlInputTest, WindowEventsBecomeScreenInput) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = 10;
  e.motion.y = 40;
  EXPECT_EQ(Translate(e), "1 move 20 1200");
  e.motion.which = SDL_TOUCH_MOUSEID;  // made up from a touch: the touch itself counts
  EXPECT_EQ(Translate(e), "-");

  e = SDL_Event{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  e.button.x = 100;
  e.button.y = 0;
  EXPECT_EQ(Translate(e), "1 down 200 1280 right");
  e.type = SDL_MOUSEBUTTONUP;
  // The position stays that of the press; a left button adds no word to the line.
  e.button.button = SDL_BUTTON_LEFT;
  EXPECT_EQ(Translate(e), "1 up 200 1280");
  e.button.button = SDL_BUTTON_X1;
  EXPECT_EQ(Translate(e), "-");

  e = SDL_Event{};
  e.type = SDL_FINGERDOWN;
  e.tfinger.fingerId = 3;
  // Finger positions are fractions of the window from its top left: 0.5 * 720 = 360, and 0.25 *
  // 1280 = 320 below the top gives 1280 - 320 = 960.
  e.tfinger.x = 0.5f;
  e.tfinger.y = 0.25f;
  EXPECT_EQ(Translate(e), "1 touch-down 3 360 960");
  e.type = SDL_FINGERUP;
  EXPECT_EQ(Translate(e), "1 touch-up 3 360 960");

  e = SDL_Event{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = SDLK_AC_BACK;  // the phone's back button
  EXPECT_EQ(Translate(e), "1 key-down Escape");
  e.key.repeat = 1;
  EXPECT_EQ(Translate(e), "-");
  e.key.repeat = 0;
  e.type = SDL_KEYUP;
  e.key.keysym.sym = SDLK_q;
  EXPECT_EQ(Translate(e), "1 key-up Q");
  e.key.keysym.sym = SDLK_F13;  // no name here: not input
  EXPECT_EQ(Translate(e), "-");

  e = SDL_Event{};
  e.type = SDL_WINDOWEVENT;
  EXPECT_EQ(Translate(e), "-");
}

}  // namespace
