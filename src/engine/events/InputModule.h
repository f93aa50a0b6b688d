#pragma once
#include <array>
#include <vector>

#include "engine/events/InputEvent.h"
#include "engine/events/PointerEventData.h"

namespace engine {

class EventSystem;

// Turns raw input events into pointer and key events: press, release, move and drag with a drag
// threshold, click versus drag, multi-click counting on real time (so that a paused game still
// counts double clicks), enter and exit as the pointer moves between objects, the scroll wheel,
// several touches by id, and key states. Owned by the EventSystem; main thread only.
class InputModule {
 public:
  explicit InputModule(EventSystem& system) : system_(system) {}

  // Pixels the pointer must move from its press before a drag begins.
  float dragThreshold = 10;
  // Longest gap in real seconds between two presses of one object that counts them together.
  float multiClickTime = 0.3f;

  void Handle(const InputEvent& event);
  // Per frame, after the frame's events: a mouse that did not move is raycast again, so that
  // objects moving under it are entered and left.
  void UpdateHover();
  void BeginFrame();

  // The state of a pointer (the mouse's left button is -1), or null when it was never seen.
  const PointerEventData* Pointer(int pointerId) const;
  Vector2 MousePosition() const { return mouse_; }
  // Touches on the screen now.
  int TouchCount() const;
  bool GetKey(Key key) const { return keys_[Index(key)].held; }
  bool GetKeyDown(Key key) const { return keys_[Index(key)].down; }
  bool GetKeyUp(Key key) const { return keys_[Index(key)].up; }
  // Whether the pointer is over a pointer target.
  bool IsPointerOverTarget(int pointerId) const;

 private:
  struct KeyState {
    bool held = false, down = false, up = false;
  };
  static size_t Index(Key key) { return static_cast<size_t>(key); }
  PointerEventData& Data(int pointerId, PointerButton button);
  // Moves the pointer, raycasts at its new place, enters and leaves, drags.
  void MoveTo(PointerEventData& data, Vector2 position, bool tracksHover);
  void Raycast(PointerEventData& data);
  void Press(PointerEventData& data);
  void Release(PointerEventData& data);
  void Drag(PointerEventData& data);
  void Scroll(PointerEventData& data, Vector2 scroll);
  void EnterAndExit(PointerEventData& data, GameObject* target);
  void HandleKey(const InputEvent& event);

  EventSystem& system_;
  std::vector<PointerEventData> pointers_;
  std::vector<RaycastResult> hits_;
  std::vector<Ref<GameObject>> chain_;  // objects being entered or left
  std::array<KeyState, kKeyCount> keys_{};
  Vector2 mouse_;
  bool mouseSeen_ = false;
  bool mouseMoved_ = false;
};

}  // namespace engine
