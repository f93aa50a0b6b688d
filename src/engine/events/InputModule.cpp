#include "engine/events/InputModule.h"

#include "engine/events/EventSystem.h"
#include "engine/events/ExecuteEvents.h"
#include "engine/object/Transform.h"
#include "engine/player/Time.h"

namespace engine {
namespace {

constexpr int kMouseId = -1;

// The nearest object that is `a` or above it and also `b` or above it.
Transform* CommonRoot(GameObject* a, GameObject* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  for (Transform* x = a->GetTransform(); x != nullptr; x = x->Parent()) {
    for (Transform* y = b->GetTransform(); y != nullptr; y = y->Parent()) {
      if (x == y) return x;
    }
  }
  return nullptr;
}

}  // namespace

void InputModule::BeginFrame() {
  for (KeyState& k : keys_)
    k.down = k.up = false;
  mouseMoved_ = false;
}

const PointerEventData* InputModule::Pointer(int pointerId) const {
  for (const PointerEventData& d : pointers_) {
    if (d.pointerId == pointerId) return &d;
  }
  return nullptr;
}

int InputModule::TouchCount() const {
  int count = 0;
  for (const PointerEventData& d : pointers_)
    count += d.pointerId >= 0 && d.pressed ? 1 : 0;
  return count;
}

bool InputModule::IsPointerOverTarget(int pointerId) const {
  const PointerEventData* data = Pointer(pointerId);
  return data != nullptr && data->CurrentTarget() != nullptr;
}

// The mouse has one state per button (-1, -2, -3), all at the mouse's position.
PointerEventData& InputModule::Data(int pointerId, PointerButton button) {
  const int id = pointerId >= 0 ? pointerId : kMouseId - static_cast<int>(button);
  for (PointerEventData& d : pointers_) {
    if (d.pointerId == id) return d;
  }
  PointerEventData& data = pointers_.emplace_back();
  data.pointerId = id;
  data.button = pointerId >= 0 ? PointerButton::Left : button;
  data.position = pointerId >= 0 ? Vector2{} : mouse_;
  return data;
}

void InputModule::Handle(const InputEvent& event) {
  using Type = InputEvent::Type;
  if (event.type == Type::KeyDown || event.type == Type::KeyUp) {
    HandleKey(event);
    return;
  }
  const bool touch = event.IsTouch();
  if (!touch) {
    mouseSeen_ = true;
    mouseMoved_ = true;
  }
  PointerEventData& data =
      Data(event.pointerId, event.type == Type::PointerMove ? PointerButton::Left : event.button);
  // Only the mouse's left-button state follows enter and exit; touches follow their own.
  const bool tracksHover = touch || data.pointerId == kMouseId;
  switch (event.type) {
    case Type::PointerMove:
      if (touch) {
        MoveTo(data, event.position, true);
      } else {
        mouse_ = event.position;
        for (PointerEventData& d : pointers_) {
          if (d.pointerId < 0) MoveTo(d, event.position, d.pointerId == kMouseId);
        }
      }
      break;
    case Type::PointerDown:
      if (!touch) mouse_ = event.position;
      MoveTo(data, event.position, tracksHover);
      if (!data.pressed) Press(data);
      break;
    case Type::PointerUp:
      if (!touch) mouse_ = event.position;
      MoveTo(data, event.position, tracksHover);
      if (data.pressed) Release(data);
      break;
    case Type::Scroll:
      MoveTo(data, event.position, tracksHover);
      Scroll(data, event.scroll);
      break;
    default:
      break;
  }
}

void InputModule::MoveTo(PointerEventData& data, Vector2 position, bool tracksHover) {
  data.delta = position - data.position;
  data.position = position;
  Raycast(data);
  if (tracksHover) EnterAndExit(data, data.CurrentTarget());
  if (data.pressed) Drag(data);
}

void InputModule::Raycast(PointerEventData& data) {
  system_.RaycastAll(data.position, hits_);
  data.pointerCurrentRaycast = hits_.empty() ? RaycastResult{} : hits_.front();
}

void InputModule::UpdateHover() {
  if (!mouseSeen_ || mouseMoved_) return;
  for (PointerEventData& d : pointers_) {
    if (d.pointerId != kMouseId) continue;
    d.delta = {};
    Raycast(d);
    EnterAndExit(d, d.CurrentTarget());
  }
}

// Handlers may destroy any object, so objects are held as Refs across every dispatch.
void InputModule::Press(PointerEventData& data) {
  data.pressed = true;
  data.eligibleForClick = true;
  data.delta = {};
  data.dragging = false;
  data.useDragThreshold = true;
  data.used = false;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  const Ref<GameObject> current = data.pointerCurrentRaycast.gameObject;

  // The press goes to the first object up the hierarchy that takes presses, or else to the one
  // that would take the click.
  Ref<GameObject> pressed(
      ExecuteEvents::ExecuteHierarchy(current.Get(), EventKind::PointerDown, data));
  if (pressed.IsNull())
    pressed =
        Ref<GameObject>(ExecuteEvents::GetEventHandler(current.Get(), EventKind::PointerClick));
  // Multi-clicks count on real time, which neither the time scale nor a pause stops.
  const double now = Time::RealtimeSinceStartup();
  if (!pressed.IsNull() && pressed == data.lastPress && now - data.clickTime < multiClickTime) {
    ++data.clickCount;
  } else {
    data.clickCount = 1;
  }
  data.clickTime = now;
  data.pointerPress = pressed;
  data.rawPointerPress = current;
  if (!pressed.IsNull()) system_.SetSelected(pressed.Get());

  data.pointerDrag =
      Ref<GameObject>(ExecuteEvents::GetEventHandler(current.Get(), EventKind::Drag));
  if (!data.pointerDrag.IsNull())
    ExecuteEvents::Execute(data.pointerDrag.Get(), EventKind::InitializePotentialDrag, data);
}

void InputModule::Release(PointerEventData& data) {
  const Ref<GameObject> current = data.pointerCurrentRaycast.gameObject;
  ExecuteEvents::Execute(data.pointerPress.Get(), EventKind::PointerUp, data);
  // A click needs the release over the object that took the press, and no drag in between.
  GameObject* clickHandler = ExecuteEvents::GetEventHandler(current.Get(), EventKind::PointerClick);
  GameObject* pressed = data.pointerPress.Get();
  if (pressed != nullptr && pressed == clickHandler && data.eligibleForClick)
    ExecuteEvents::Execute(pressed, EventKind::PointerClick, data);
  if (!data.pointerDrag.IsNull() && data.dragging)
    ExecuteEvents::ExecuteHierarchy(current.Get(), EventKind::Drop, data);

  data.pressed = false;
  data.eligibleForClick = false;
  data.lastPress = data.pointerPress;
  data.pointerPress.Reset();
  data.rawPointerPress.Reset();
  if (!data.pointerDrag.IsNull() && data.dragging)
    ExecuteEvents::Execute(data.pointerDrag.Get(), EventKind::EndDrag, data);
  data.pointerDrag.Reset();
  data.dragging = false;
  // A lifted finger is over nothing any more.
  if (data.pointerId >= 0) EnterAndExit(data, nullptr);
}

void InputModule::Drag(PointerEventData& data) {
  if (data.pointerDrag.IsNull()) return;
  if (!data.dragging) {
    const Vector2 moved = data.position - data.pressPosition;
    const float threshold2 = dragThreshold * dragThreshold;
    if (data.useDragThreshold && moved.x * moved.x + moved.y * moved.y < threshold2) return;
    ExecuteEvents::Execute(data.pointerDrag.Get(), EventKind::BeginDrag, data);
    data.dragging = true;
    // A drag is not a click: the press is over.
    data.eligibleForClick = false;
    if (!data.pointerPress.IsNull() && data.pointerPress != data.pointerDrag) {
      ExecuteEvents::Execute(data.pointerPress.Get(), EventKind::PointerUp, data);
      data.pointerPress.Reset();
      data.rawPointerPress.Reset();
    }
  }
  if (!data.IsPointerMoving()) return;
  ExecuteEvents::Execute(data.pointerDrag.Get(), EventKind::Drag, data);
}

void InputModule::Scroll(PointerEventData& data, Vector2 scroll) {
  data.scrollDelta = scroll;
  ExecuteEvents::ExecuteHierarchy(data.CurrentTarget(), EventKind::Scroll, data);
  data.scrollDelta = {};
}

void InputModule::EnterAndExit(PointerEventData& data, GameObject* target) {
  // Without a target, or after the entered object went, every hovered object is left.
  if (target == nullptr || data.pointerEnter.IsNull()) {
    chain_.swap(data.hovered);
    data.hovered.clear();
    for (const Ref<GameObject>& left : chain_)
      ExecuteEvents::Execute(left.Get(), EventKind::PointerExit, data);
    chain_.clear();
    if (target == nullptr) {
      data.pointerEnter.Reset();
      return;
    }
  }
  if (data.pointerEnter.Get() == target) return;
  const Ref<GameObject> entering(target);
  const Transform* common = CommonRoot(data.pointerEnter.Get(), target);
  // Left: from the old object up to (not including) the common root, inner first. Each chain is
  // taken before its handlers run, which may destroy objects on it.
  chain_.clear();
  for (Transform* t = data.pointerEnter.Get() ? data.pointerEnter->GetTransform() : nullptr;
       t != nullptr && t != common; t = t->Parent())
    chain_.emplace_back(t->GetGameObject());
  for (const Ref<GameObject>& left : chain_) {
    std::erase(data.hovered, left);
    ExecuteEvents::Execute(left.Get(), EventKind::PointerExit, data);
  }
  data.pointerEnter = entering;
  chain_.clear();
  for (Transform* t = entering.Get() ? entering->GetTransform() : nullptr;
       t != nullptr && t != common; t = t->Parent())
    chain_.emplace_back(t->GetGameObject());
  // Entered: from the new object up to the common root, inner first.
  for (const Ref<GameObject>& entered : chain_) {
    data.hovered.push_back(entered);
    ExecuteEvents::Execute(entered.Get(), EventKind::PointerEnter, data);
  }
  chain_.clear();
}

void InputModule::HandleKey(const InputEvent& event) {
  KeyState& k = keys_[Index(event.key)];
  if (event.type == InputEvent::Type::KeyDown) {
    if (!k.held) k.down = true;
    k.held = true;
    // The confirm keys submit the selected object.
    if (event.key == Key::Return || event.key == Key::Space) {
      PointerEventData submit;
      ExecuteEvents::Execute(system_.CurrentSelected(), EventKind::Submit, submit);
    }
  } else {
    if (k.held) k.up = true;
    k.held = false;
  }
}

}  // namespace engine
