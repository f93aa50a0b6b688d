#pragma once
#include <SDL.h>

namespace engine {

class Player;

// Turns a window's life-cycle events into the application's pause and focus messages, as a
// phone's system does: minimised / restored (and the system's background / foreground events)
// pause and resume, focus gained / lost change focus. Delivered by the Player at the start of
// its next frame. A windowed host passes every event of its window here
// (WindowOutput::AddEventListener). Main thread.
void ForwardLifecycleEvent(Player& player, const SDL_Event& event);

}  // namespace engine
