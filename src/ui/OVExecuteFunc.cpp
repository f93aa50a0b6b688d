#include "ui/OVExecuteFunc.h"

#include <exception>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "ui/ICustomCycle.h"
#include "ui/IEventClear.h"
#include "ui/OVEffect.h"

namespace Orvo {

namespace {

// Whether components of c's dynamic type implement T. A cross-cast to an interface is the
// costly part of a window's passes (every component of every widget is asked, several times per
// open and close), so it is made once per component type and remembered.
template <class T>
bool Implements(engine::Component& c) {
  static std::unordered_map<const std::type_info*, bool> known;
  const std::type_info* type = &typeid(c);
  auto it = known.find(type);
  if (it == known.end()) it = known.emplace(type, dynamic_cast<T*>(&c) != nullptr).first;
  return it->second;
}

// The T components of the subtree in hierarchy order, inactive objects included; objects and
// components whose destruction is pending are gone already.
template <class T>
void Collect(engine::Transform& transform,
             std::vector<std::pair<T*, engine::Ref<engine::Component>>>& out) {
  engine::GameObject* object = transform.GetGameObject();
  if (object->IsDestroyRequested()) return;
  for (engine::Component* c : object->Components()) {
    if (!c->IsDestroyRequested() && Implements<T>(*c))
      out.emplace_back(dynamic_cast<T*>(c), engine::Ref<engine::Component>(c));
  }
  for (engine::Transform* child : transform.Children())
    Collect(*child, out);
}

// Calls `call` on every T of the subtree. The list is taken before the first call, and each
// component is held by a handle: a script reached through one call may destroy objects that
// later entries live on. A call that throws (a script error) does not cost the later components
// theirs: the first error is rethrown once every one has been called.
template <class T, class F>
void ForEach(engine::Transform* transform, F&& call) {
  if (transform == nullptr) return;
  std::vector<std::pair<T*, engine::Ref<engine::Component>>> found;
  Collect(*transform, found);
  std::exception_ptr failure;
  for (auto& [item, alive] : found) {
    if (alive.IsNull() || alive->IsDestroyRequested()) continue;
    try {
      call(*item);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

void OVExecuteFunc::ExecuteAttachToParent(engine::Transform* transform) {
  ForEach<ICustomCycle>(transform, [](ICustomCycle& c) { c.AttachToParent(); });
}

void OVExecuteFunc::ExecuteRemoveFromParent(engine::Transform* transform) {
  ForEach<ICustomCycle>(transform, [](ICustomCycle& c) { c.RemoveFromParent(); });
}

void OVExecuteFunc::ExecuteClear(engine::Transform* transform) {
  ForEach<IEventClear>(transform, [](IEventClear& c) { c.Clear(); });
}

void OVExecuteFunc::ExecuteActive(engine::Transform* transform, bool isActive) {
  ForEach<OVEffect>(transform, [isActive](OVEffect& e) {
    if (isActive) {
      e.ActiveDefault();
    } else {
      e.ActiveFalse();
    }
  });
}

}  // namespace Orvo
