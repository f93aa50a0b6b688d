#include "ui/OVExecuteFunc.h"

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

// Calls `call` on every T of the subtree. The list is taken before the first call, and each
// component is held by a handle: a script reached through one call may destroy objects that
// later entries live on.
template <class T, class F>
void ForEach(engine::Transform* transform, F&& call) {
  if (transform == nullptr) return;
  std::vector<std::pair<T*, engine::Ref<engine::Component>>> found;
  for (T* item : transform->GetGameObject()->GetComponentsInChildren<T>(true))
    found.emplace_back(item,
                       engine::Ref<engine::Component>(dynamic_cast<engine::Component*>(item)));
  for (auto& [item, alive] : found) {
    if (!alive.IsNull() && !alive->IsDestroyRequested()) call(*item);
  }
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
