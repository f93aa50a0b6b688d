#pragma once
#include <cstdint>

#include "engine/events/Keys.h"
#include "engine/events/PointerEventData.h"
#include "engine/math/Vector2.h"

namespace engine {

// One raw input event, from a device, a script or an input file. Positions are screen pixels,
// origin bottom-left. Pointer ids: -1 the mouse (its button says which), 0 and up: touches.
struct InputEvent {
  enum class Type : uint8_t { PointerDown, PointerUp, PointerMove, Scroll, KeyDown, KeyUp };
  enum class Origin : uint8_t { Device, Script, File };

  Type type = Type::PointerMove;
  Origin origin = Origin::Script;
  int pointerId = -1;
  PointerButton button = PointerButton::Left;
  Vector2 position;
  Vector2 scroll;  // wheel steps (y up is away from the user)
  Key key = Key::Unknown;

  bool IsTouch() const { return pointerId >= 0; }
};

}  // namespace engine
