#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"

namespace engine {

class Raycaster;

// One pointer target under a screen point, as a raycaster found it.
struct RaycastResult {
  Ref<GameObject> gameObject;
  Raycaster* module = nullptr;  // valid during the raycast that made the result
  // Front-to-back keys: the rank of the canvas in drawing order (higher is in front), then the
  // place of the target in its canvas's drawing order (higher is in front).
  int sortingRank = 0;
  int depth = 0;
  float distance = 0;
  Vector2 screenPosition;

  bool IsValid() const { return !gameObject.IsNull(); }
};

enum class PointerButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

// What a pointer handler receives: the state of one pointer (a mouse button or a touch).
// Positions are screen pixels, origin bottom-left.
struct PointerEventData {
  int pointerId = -1;  // -1, -2, -3: the mouse's left, right, middle button; 0 and up: touches
  PointerButton button = PointerButton::Left;
  Vector2 position;
  Vector2 delta;  // movement since the previous event of this pointer
  Vector2 pressPosition;
  Vector2 scrollDelta;
  int clickCount = 0;
  double clickTime = 0;  // real time of the last press counted as a click
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  Ref<GameObject> pointerEnter;          // the object the pointer is over (the top hit)
  Ref<GameObject> pointerPress;          // the object that took the press (or would take the click)
  Ref<GameObject> lastPress;             // the last object pressed, for counting multi-clicks
  Ref<GameObject> rawPointerPress;       // what was under the pointer at the press
  Ref<GameObject> pointerDrag;           // the object that takes the drag
  std::vector<Ref<GameObject>> hovered;  // every object entered, innermost first
  bool dragging = false;
  bool useDragThreshold = true;
  bool eligibleForClick = false;
  bool pressed = false;  // the button is down / the touch is on the screen
  // Set by a handler to say that it used the event.
  bool used = false;

  bool IsPointerMoving() const { return delta.x != 0 || delta.y != 0; }
  bool IsScrolling() const { return scrollDelta.x != 0 || scrollDelta.y != 0; }
  GameObject* CurrentTarget() const { return pointerCurrentRaycast.gameObject.Get(); }
};

}  // namespace engine
