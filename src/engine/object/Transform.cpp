/*
 * Keeps the parent and child links of the scene tree and converts between local and world space. A
 * linked transform sits either in its parent's children or in its scene's roots; SiblingList picks
 * the list by parent_, so it must be fetched before parent_ changes. World position, rotation and
 * scale are computed up the parent chain on each call. SetParent therefore reads the world values
 * first, relinks, and then solves for local values under the new parent.
 */
#include "engine/object/Transform.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "engine/object/GameObject.h"
#include "engine/scene/Scene.h"

namespace engine {

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Takes the first child with a matching name at each step and does not backtrack: for "a/b" with
// two children named a, only the first is searched for b. An empty path gives null rather than
// this transform, and "a/" finds a.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty() && current != nullptr) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (const Transform* child : current->children_) {
      if (child->GetGameObject()->Name() == name) {
        next = child;
        break;
      }
    }
    current = next;
  }
  return const_cast<Transform*>(current == this ? nullptr : current);
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_ != nullptr)
    t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->parent_) {
    if (t == ancestor) return true;
  }
  return false;
}

std::vector<Transform*>& Transform::SiblingList() {
  return parent_ ? parent_->children_ : GetGameObject()->GetScene()->Roots();
}

const std::vector<Transform*>& Transform::SiblingList() const {
  return parent_ ? parent_->children_ : GetGameObject()->GetScene()->Roots();
}

int Transform::GetSiblingIndex() const {
  const auto& list = SiblingList();
  const auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = SiblingList();
  const auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the removal, when the list is one shorter: moving A to index 3 in A, B, C leaves
  // B, C and clamps to 2, giving B, C, A. SetAsLastSibling relies on this.
  const int clamped = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + clamped, this);
  ChangeStamp::Bump();
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(static_cast<int>(SiblingList().size()));
}

// Leaves the transform in no list, so a caller that keeps it must link it to a new parent or to
// the scene's roots.
void Transform::DetachFromParent() {
  // Searched from the back: teardown and scene unloads remove the last sibling first, which
  // keeps destroying a scene of many roots linear.
  auto& list = SiblingList();
  const auto it = std::find(list.rbegin(), list.rend(), this);
  if (it != list.rend()) list.erase(std::next(it).base());
  parent_ = nullptr;
  ChangeStamp::Bump();
}

void Transform::DetachAll(std::span<Transform* const> transforms,
                          std::vector<std::vector<Transform*>*>& lists) {
  if (transforms.empty()) return;
  if (transforms.size() == 1) {
    transforms[0]->DetachFromParent();
    return;
  }
  // Each list once, found by sorting: many transforms may share few lists or have one each.
  lists.clear();
  for (Transform* t : transforms) {
    lists.push_back(&t->SiblingList());
    t->leaving_ = true;
  }
  std::sort(lists.begin(), lists.end());
  lists.erase(std::unique(lists.begin(), lists.end()), lists.end());
  for (std::vector<Transform*>* list : lists)
    std::erase_if(*list, [](const Transform* t) { return t->leaving_; });
  // The marks are dropped only after the lists are filtered, because the filter goes by them.
  for (Transform* t : transforms) {
    t->leaving_ = false;
    t->parent_ = nullptr;
  }
  ChangeStamp::Bump();
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf counts the transform itself, so this refuses both self-parenting and cycles, which
  // would make the walks up the parent chain endless.
  if (parent != nullptr && parent->IsChildOf(this)) {
    throw std::invalid_argument("cannot parent '" + ObjectName() +
                                "' to itself or to one of its descendants");
  }
  const Vector3 worldPosition = Position();
  const Quaternion worldRotation = Rotation();
  const Vector3 worldScale = LossyScale();

  GameObject* object = GetGameObject();
  DetachFromParent();
  parent_ = parent;
  if (parent != nullptr) {
    parent->children_.push_back(this);
    object->SetSceneRecursive(parent->GetGameObject()->GetScene());
  } else {
    object->GetScene()->Roots().push_back(this);
  }

  if (worldPositionStays) {
    SetRotation(worldRotation);
    const Vector3 parentScale = parent ? parent->LossyScale() : Vector3::One();
    const auto safeDiv = [](float a, float b) { return b == 0 ? 0 : a / b; };
    // A world scale of 2 under a parent scale of 4 gives 0.5; a parent axis scaled to 0 gives 0
    // instead of a division by zero.
    localScale_ = {safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                   safeDiv(worldScale.z, parentScale.z)};
    SetPosition(worldPosition);
  }
  ChangeStamp::Bump();
  object->RefreshHierarchy();
}

Vector3 Transform::Position() const {
  return parent_ ? parent_->TransformPoint(LocalPosition()) : LocalPosition();
}

void Transform::SetPosition(Vector3 position) {
  // Goes through the virtual setter, so a RectTransform stores the result as an anchored position.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(position) : position);
}

Quaternion Transform::Rotation() const {
  return parent_ ? parent_->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion rotation) {
  localRotation_ = parent_ ? parent_->Rotation().Inverse() * rotation : rotation;
  ChangeStamp::Bump();
}

// Multiplies scales axis by axis and leaves rotation out, so under uneven scale a rotated child
// gets only an approximation.
Vector3 Transform::LossyScale() const {
  return parent_ ? Vector3::Scale(parent_->LossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
  return Position() + Rotation() * Vector3::Scale(LossyScale(), local);
}

// Undoes TransformPoint in reverse: position, rotation, scale. At position x 10 with scale 2 and
// no rotation, world x 14 becomes (14 - 10) / 2 = 2.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Vector3 unrotated = Rotation().Inverse() * (world - Position());
  const Vector3 scale = LossyScale();
  const auto safeDiv = [](float a, float b) { return b == 0 ? 0 : a / b; };
  return {safeDiv(unrotated.x, scale.x), safeDiv(unrotated.y, scale.y),
          safeDiv(unrotated.z, scale.z)};
}

// The scene check is needed because a root finds its sibling list through its object's scene.
void Transform::Teardown() {
  // Children are torn down by the owning object before its transform goes.
  if (GetGameObject() != nullptr && GetGameObject()->GetScene() != nullptr) DetachFromParent();
  Component::Teardown();
}

}  // namespace engine
