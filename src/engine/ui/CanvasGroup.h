#pragma once
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"

namespace engine {

class Transform;

// Fades and guards a subtree: its alpha multiplies the alpha of every graphic below it (and of
// the groups above it unless ignoreParentGroups), interactable = false makes the widgets below
// it ignore input, blocksRaycasts = false lets the pointer through the graphics below it.
class CanvasGroup final : public Behaviour {
 public:
  float Alpha() const { return alpha_; }
  // Clamped into 0..1.
  void SetAlpha(float alpha);
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool value);
  bool BlocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool value);
  bool IgnoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool value);

  // What the live groups at and above a transform make of it.
  static float AlphaAt(const Transform& transform);
  static bool InteractableAt(const Transform& transform);
  static bool BlocksRaycastsAt(const Transform& transform);

  static void DescribeFields(Fields<CanvasGroup>& f);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

}  // namespace engine
