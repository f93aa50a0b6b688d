/*
 * Delivers one kind of event to the components of a scene object that implement the matching
 * handler interface. Two parallel switches tie each kind to its interface: one tests a component
 * by a cast, the other makes the call. GetEventHandler climbs the parents to the nearest taker,
 * Execute runs the handlers of a single object, and ExecuteHierarchy joins the two. No state is
 * kept between calls: a delivery holds its own list of Refs, so a handler can start further
 * deliveries from inside one.
 */
#include "engine/events/ExecuteEvents.h"

#include <array>
#include <exception>
#include <vector>

#include "engine/events/PointerEventData.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/player/Player.h"

namespace engine {
namespace {

// Null is an ordinary answer here: it means the component does not implement H.
template <class H>
H* As(Component& c) {
  return dynamic_cast<H*>(&c);
}
template <class H>
const H* As(const Component& c) {
  return dynamic_cast<const H*>(&c);
}

// There is no default case, so a compiler that checks enum switches can point at a kind that was
// added without one. The cases must stay in step with those of Call.
bool Implements(const Component& c, EventKind kind) {
  switch (kind) {
    case EventKind::PointerEnter:
      return As<PointerEnterHandler>(c) != nullptr;
    case EventKind::PointerExit:
      return As<PointerExitHandler>(c) != nullptr;
    case EventKind::PointerDown:
      return As<PointerDownHandler>(c) != nullptr;
    case EventKind::PointerUp:
      return As<PointerUpHandler>(c) != nullptr;
    case EventKind::PointerClick:
      return As<PointerClickHandler>(c) != nullptr;
    case EventKind::InitializePotentialDrag:
      return As<InitializePotentialDragHandler>(c) != nullptr;
    case EventKind::BeginDrag:
      return As<BeginDragHandler>(c) != nullptr;
    case EventKind::Drag:
      return As<DragHandler>(c) != nullptr;
    case EventKind::EndDrag:
      return As<EndDragHandler>(c) != nullptr;
    case EventKind::Drop:
      return As<DropHandler>(c) != nullptr;
    case EventKind::Scroll:
      return As<ScrollHandler>(c) != nullptr;
    case EventKind::Submit:
      return As<SubmitHandler>(c) != nullptr;
  }
  return false;
}

// Implements must have been true for the same component and kind, because the result of the cast
// is used without a null check.
void Call(Component& c, EventKind kind, PointerEventData& data) {
  switch (kind) {
    case EventKind::PointerEnter:
      return As<PointerEnterHandler>(c)->OnPointerEnter(data);
    case EventKind::PointerExit:
      return As<PointerExitHandler>(c)->OnPointerExit(data);
    case EventKind::PointerDown:
      return As<PointerDownHandler>(c)->OnPointerDown(data);
    case EventKind::PointerUp:
      return As<PointerUpHandler>(c)->OnPointerUp(data);
    case EventKind::PointerClick:
      return As<PointerClickHandler>(c)->OnPointerClick(data);
    case EventKind::InitializePotentialDrag:
      return As<InitializePotentialDragHandler>(c)->OnInitializePotentialDrag(data);
    case EventKind::BeginDrag:
      return As<BeginDragHandler>(c)->OnBeginDrag(data);
    case EventKind::Drag:
      return As<DragHandler>(c)->OnDrag(data);
    case EventKind::EndDrag:
      return As<EndDragHandler>(c)->OnEndDrag(data);
    case EventKind::Drop:
      return As<DropHandler>(c)->OnDrop(data);
    case EventKind::Scroll:
      return As<ScrollHandler>(c)->OnScroll(data);
    case EventKind::Submit:
      return As<SubmitHandler>(c)->OnSubmit(data);
  }
}

// Execute asks this twice, when picking handlers and again just before each call, since an earlier
// handler may have changed the answer. A component whose destruction was requested is out at once.
// One that is not a Behaviour is judged by its object alone.
bool TakesPart(const Component& c) {
  if (c.IsDestroyRequested()) return false;
  if (const auto* b = dynamic_cast<const Behaviour*>(&c)) return b->IsActiveAndEnabled();
  const GameObject* object = c.GetGameObject();
  return object != nullptr && object->ActiveInHierarchy();
}

}  // namespace

bool ExecuteEvents::Handles(const Component& component, EventKind kind) {
  return TakesPart(component) && Implements(component, kind);
}

bool ExecuteEvents::CanHandle(const GameObject& object, EventKind kind) {
  if (!object.ActiveInHierarchy()) return false;
  for (const Component* c : object.Components()) {
    if (Handles(*c, kind)) return true;
  }
  return false;
}

bool ExecuteEvents::Execute(GameObject* target, EventKind kind, PointerEventData& data) {
  if (target == nullptr || !target->ActiveInHierarchy()) return false;
  // The handlers are picked before any runs: a handler may add or destroy components.
  constexpr size_t kInline = 16;
  // The first 16 Refs sit on the stack and the vector takes the rest: with 18 handlers, indexes 16
  // and 17 become moreHandlers[0] and [1].
  std::array<Ref<Component>, kInline> inlineHandlers;
  std::vector<Ref<Component>> moreHandlers;
  size_t count = 0;
  for (Component* c : target->Components()) {
    if (!Handles(*c, kind)) continue;
    if (count < kInline) {
      inlineHandlers[count] = Ref<Component>(c);
    } else {
      moreHandlers.emplace_back(c);
    }
    ++count;
  }
  for (size_t i = 0; i < count; ++i) {
    Component* c = (i < kInline ? inlineHandlers[i] : moreHandlers[i - kInline]).Get();
    // One destroyed or switched off by an earlier handler is skipped.
    if (c == nullptr || !TakesPart(*c)) continue;
    // Caught inside the loop, so that one failing handler does not keep the event from the others.
    try {
      Call(*c, kind, data);
    } catch (const std::exception& e) {
      if (Player* player = Player::Current()) player->ReportException("event handler", e);
    }
  }
  // Nothing runs between the picking and the first call, so a count above zero means that at least
  // one handler was called, even if it threw or later ones were skipped.
  return count > 0;
}

// The climb starts at `root` itself and passes over objects that are inactive or lack a handler. A
// null `root` ends it before the first step.
GameObject* ExecuteEvents::GetEventHandler(GameObject* root, EventKind kind) {
  for (Transform* t = root != nullptr ? root->GetTransform() : nullptr; t != nullptr;
       t = t->Parent()) {
    if (CanHandle(*t->GetGameObject(), kind)) return t->GetGameObject();
  }
  return nullptr;
}

GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* root, EventKind kind,
                                            PointerEventData& data) {
  // Held as a Ref because the handlers may destroy the object; the Get after delivery then gives
  // null and not a dangling pointer.
  const Ref<GameObject> handler(GetEventHandler(root, kind));
  if (handler.IsNull()) return nullptr;
  Execute(handler.Get(), kind, data);
  return handler.Get();
}

}  // namespace engine
