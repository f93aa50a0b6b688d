/*
 * Works out what the canvas groups at and above a transform make of its alpha, its input and its
 * pointer hits. The three static queries share one walk up the parents and keep no result, so a
 * change to a group or to the hierarchy shows in the next query. The walk folds alpha as a product
 * and stops at the first false flag. Changes that can alter the alpha bump the ChangeStamp, as do
 * enabling and disabling.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

#include "engine/content/FieldReader.h"
#include "engine/object/ChangeStamp.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"

namespace engine {
namespace {

// Visits the live groups from the transform upwards until one ignores its parents' groups;
// stops early when visit returns false.
template <class F>
void ForEachGroup(const Transform& transform, F&& visit) {
  for (const Transform* t = &transform; t != nullptr; t = t->Parent()) {
    for (Component* c : t->GetGameObject()->Components()) {
      auto* group = dynamic_cast<CanvasGroup*>(c);
      if (group == nullptr || !group->IsActiveAndEnabled()) continue;
      // The group that ignores its parents is itself visited before the walk ends. A child at 0.5
      // under a parent at 0.5 gives 0.25, but 0.5 if the child ignores its parents.
      if (!visit(*group) || group->IgnoreParentGroups()) return;
    }
  }
}

}  // namespace

void CanvasGroup::SetAlpha(float alpha) {
  // std::clamp would let NaN through and spoil every product in AlphaAt, so a value that is not
  // finite becomes opaque.
  alpha_ = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : 1.0f;
  ChangeStamp::Bump();
}
void CanvasGroup::SetInteractable(bool value) {
  interactable_ = value;
}
void CanvasGroup::SetBlocksRaycasts(bool value) {
  blocksRaycasts_ = value;
}
void CanvasGroup::SetIgnoreParentGroups(bool value) {
  ignoreParentGroups_ = value;
  ChangeStamp::Bump();
}

float CanvasGroup::AlphaAt(const Transform& transform) {
  float alpha = 1;
  ForEachGroup(transform, [&alpha](const CanvasGroup& g) {
    alpha *= g.alpha_;
    return true;
  });
  return alpha;
}

bool CanvasGroup::InteractableAt(const Transform& transform) {
  bool result = true;
  ForEachGroup(transform, [&result](const CanvasGroup& g) {
    // Plain assignment is enough: the walk goes on only while the flag is true, so the last value
    // equals the AND of all groups visited.
    result = g.interactable_;
    return result;
  });
  return result;
}

bool CanvasGroup::BlocksRaycastsAt(const Transform& transform) {
  bool result = true;
  ForEachGroup(transform, [&result](const CanvasGroup& g) {
    result = g.blocksRaycasts_;
    return result;
  });
  return result;
}

void CanvasGroup::OnEnable() {
  ChangeStamp::Bump();
}
void CanvasGroup::OnDisable() {
  ChangeStamp::Bump();
}

void CanvasGroup::DescribeFields(Fields<CanvasGroup>& f) {
  f.Add("alpha", &CanvasGroup::Alpha, &CanvasGroup::SetAlpha)
      .Add("interactable", &CanvasGroup::Interactable, &CanvasGroup::SetInteractable)
      .Add("blocksRaycasts", &CanvasGroup::BlocksRaycasts, &CanvasGroup::SetBlocksRaycasts)
      .Add("ignoreParentGroups", &CanvasGroup::IgnoreParentGroups,
           &CanvasGroup::SetIgnoreParentGroups);
}

}  // namespace engine
