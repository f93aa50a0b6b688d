#pragma once
#include "engine/events/InputEvent.h"

union SDL_Event;

namespace engine {

class WindowOutput;

// Turns a window's mouse, touch and key event into an input event (origin Device), with the
// position in screen pixels (origin bottom-left) from window coordinates (origin top-left).
// False for events that are not input, key repeats, keys without a name here, and the mouse
// events the system makes up from touches (the touches come themselves).
bool TranslateSdlEvent(const SDL_Event& event, int windowWidth, int windowHeight, int screenWidth,
                       int screenHeight, InputEvent& out);

// Feeds the window's input to the current Player's event system from now on.
void AttachWindowInput(WindowOutput& window);

}  // namespace engine
