#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/ChangeStamp.h"
#include "engine/object/Component.h"

namespace engine {

// Position, rotation and scale of a scene object relative to its parent, and the parent's
// ordered list of children. World values are derived from the chain of parents (rotation and
// scale compose; scale is treated per axis without shear).
class Transform : public Component {
 public:
  Transform* Parent() const { return parent_; }
  // Reparents; with worldPositionStays the world position, rotation and scale are kept,
  // otherwise the local values are kept. Null makes the object a root of its scene. Throws
  // std::invalid_argument when the new parent is this transform or one of its descendants.
  void SetParent(Transform* parent, bool worldPositionStays = true);

  const std::vector<Transform*>& Children() const { return children_; }
  int ChildCount() const { return static_cast<int>(children_.size()); }
  // Null when the index is out of range.
  Transform* GetChild(int index) const;
  // A descendant by a slash-separated path of names ("Panel/Button"), or null.
  Transform* Find(std::string_view path) const;
  Transform* Root();
  bool IsChildOf(const Transform* ancestor) const;

  // Position among the parent's children (or the scene's roots); setting clamps into range.
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  virtual Vector3 LocalPosition() const { return localPosition_; }
  virtual void SetLocalPosition(Vector3 position) {
    localPosition_ = position;
    ChangeStamp::Bump();
  }
  Quaternion LocalRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion rotation) {
    localRotation_ = rotation;
    ChangeStamp::Bump();
  }
  Vector3 LocalScale() const { return localScale_; }
  // Where the local position and scale are stored, for passes that prefetch them.
  const void* LocalPositionAddress() const { return &localPosition_; }
  const void* LocalScaleAddress() const { return &localScale_; }
  void SetLocalScale(Vector3 scale) {
    localScale_ = scale;
    ChangeStamp::Bump();
  }

  Vector3 Position() const;
  void SetPosition(Vector3 position);
  Quaternion Rotation() const;
  void SetRotation(Quaternion rotation);
  Vector3 LossyScale() const;

  // Local point → world point, and back.
  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

  Transform() : Component(ObjectKind::Transform) {}

 protected:
  void Teardown() override;

 private:
  friend class GameObject;
  friend class TeardownBatch;
  std::vector<Transform*>& SiblingList();
  const std::vector<Transform*>& SiblingList() const;
  void DetachFromParent();
  // Detaches all of them: one pass over each sibling list they are in. `lists` is storage the
  // caller reuses.
  static void DetachAll(std::span<Transform* const> transforms,
                        std::vector<std::vector<Transform*>*>& lists);

  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  bool leaving_ = false;  // DetachAll only
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::One();
};

}  // namespace engine
