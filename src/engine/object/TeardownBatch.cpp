/*
 * Destroys scene objects with their subtrees in stages that keep the hierarchy linked while hooks
 * run. For each block, RunHooks marks and records the subtrees and calls the hooks, then
 * FreeBlockComponents frees all but the transforms. Once no blocks are left, DetachTops unlinks
 * the subtrees and FreeTops frees what remains. The stages hand work on through the scratch
 * vectors: members holds handles, since a hook can free an object, and tops holds index ranges
 * into members.
 */
#include "engine/object/TeardownBatch.h"

#include <algorithm>
#include <memory>

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/ObjectDB.h"
#include "engine/object/Transform.h"

namespace engine {
namespace {

// Borrows scratch storage from the database for one batch and hands it back emptied (its
// capacity kept), also when a destructor throws.
class ScratchLease {
 public:
  // Taking the storage out of the database's spares means a batch started from a hook gets another
  // one and cannot disturb these vectors.
  explicit ScratchLease(ObjectDB& db) : db_(db), scratch_(db.TakeTeardownScratch()) {}
  ~ScratchLease() {
    scratch_->queued.clear();
    scratch_->members.clear();
    scratch_->tops.clear();
    scratch_->stack.clear();
    scratch_->components.clear();
    scratch_->freeing.clear();
    scratch_->leaving.clear();
    scratch_->lists.clear();
    db_.GiveBackTeardownScratch(std::move(scratch_));
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  TeardownScratch& Get() { return *scratch_; }

 private:
  ObjectDB& db_;
  std::unique_ptr<TeardownScratch> scratch_;
};

}  // namespace

void TeardownBatch::Run(std::span<Object* const> objects) {
  ObjectDB& db = *ObjectDB::Current();
  ScratchLease lease(db);
  // Handles: a hook may destroy one of the others outright.
  std::vector<Ref<Object>>& queued = lease.Get().queued;
  queued.assign(objects.begin(), objects.end());
  TeardownBatch(db, lease.Get()).DestroyAll(queued);
}

void TeardownBatch::Run(std::span<const Ref<Object>> objects) {
  ObjectDB& db = *ObjectDB::Current();
  ScratchLease lease(db);
  TeardownBatch(db, lease.Get()).DestroyAll(objects);
}

void TeardownBatch::DestroyAll(std::span<const Ref<Object>> objects) {
  for (size_t begin = 0; begin < objects.size(); begin += kBlockSize) {
    const size_t end = std::min(objects.size(), begin + kBlockSize);
    // tops keeps growing over the blocks for the final stages, so this marks where the current
    // block's entries start.
    const size_t firstTop = s_.tops.size();
    for (size_t i = begin; i < end; ++i) {
      Object* object = objects[i].Get();
      // A child listed after its parent ends here: the parent's walk has already marked it torn
      // down.
      if (object == nullptr || object->tornDown_) continue;
      if (!object->IsGameObject()) {
        Object::DestroyImmediate(object);
        continue;
      }
      RunHooks(static_cast<GameObject&>(*object));
    }
    FreeBlockComponents(firstTop);
  }
  DetachTops();
  FreeTops();
}

void TeardownBatch::RunHooks(GameObject& top) {
  // Marks first, over the whole subtree while it is intact, so that destroys from the hooks
  // leave every part of it alone; then the hooks, parents before children.
  const auto begin = static_cast<uint32_t>(s_.members.size());
  s_.stack.push_back(&top);
  while (!s_.stack.empty()) {
    GameObject* object = s_.stack.back();
    s_.stack.pop_back();
    s_.members.emplace_back(object);
    object->destroyRequested_ = true;
    object->tornDown_ = true;
    for (Component* c : object->components_)
      c->tornDown_ = true;
    const std::vector<Transform*>& children = object->transform_->Children();
    // Pushed in reverse so that they are popped in sibling order: for children A and B, B goes on
    // first and A's whole subtree is recorded before B.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      s_.stack.push_back((*it)->GetGameObject());
  }
  const auto end = static_cast<uint32_t>(s_.members.size());
  s_.tops.push_back({begin, end, false});
  for (uint32_t k = begin; k < end; ++k) {
    GameObject* object = s_.members[k].Get();
    if (object == nullptr) continue;
    // Handles, so that hooks which add or destroy components do not disturb the walk.
    const size_t first = s_.components.size();
    s_.components.insert(s_.components.end(), object->components_.begin(),
                         object->components_.end());
    for (size_t j = first; j < s_.components.size(); ++j) {
      Component* c = s_.components[j].Get();
      if (c != nullptr && c->IsBehaviour()) static_cast<Behaviour*>(c)->Kill();
      // The handle is resolved again in case Kill led to the component being freed.
      if (Component* live = s_.components[j].Get()) live->ReleaseResources();
    }
    s_.components.resize(first);
  }
}

template <class Pred>
void TeardownBatch::FreeComponents(GameObject& object, Pred free) {
  // Off the object before any is freed, so that no destructor finds a freed one there.
  std::vector<Component*>& components = object.components_;
  const size_t first = s_.freeing.size();
  size_t kept = 0;
  for (Component* c : components) {
    if (free(*c)) {
      c->gameObject_ = nullptr;
      s_.freeing.push_back(c);
    } else {
      // Kept components move down over the gaps, in their old order.
      components[kept++] = c;
    }
  }
  components.resize(kept);
  for (size_t j = first; j < s_.freeing.size(); ++j)
    db_.Free(s_.freeing[j]);
  s_.freeing.resize(first);
}

void TeardownBatch::FreeBlockComponents(size_t firstTop) {
  for (size_t t = firstTop; t < s_.tops.size(); ++t) {
    const TeardownScratch::Top& top = s_.tops[t];
    // Runs from end - 1 down to begin, children before parents; comparing before the decrement
    // keeps the unsigned counter right when begin is 0.
    for (uint32_t k = top.end; k-- > top.begin;) {
      if (GameObject* object = s_.members[k].Get()) {
        // The transform stays because the detaching stage still reads the object's parent through
        // it.
        FreeComponents(*object, [](const Component& c) { return !c.IsTransform(); });
      }
    }
  }
}

void TeardownBatch::DetachTops() {
  for (TeardownScratch::Top& top : s_.tops) {
    GameObject* object = s_.members[top.begin].Get();
    if (object == nullptr) continue;
    const Transform* parent = object->transform_->Parent();
    // A child listed before its parent becomes a top of its own and is then recorded again in the
    // parent's subtree. It is still linked under the torn-down parent, so it is left to that range
    // and not freed twice.
    top.withParent = parent != nullptr && parent->GetGameObject()->IsTornDown();
    if (!top.withParent) s_.leaving.push_back(object->transform_);
  }
  Transform::DetachAll(s_.leaving, s_.lists);
}

void TeardownBatch::FreeTops() {
  for (const TeardownScratch::Top& top : s_.tops) {
    if (top.withParent) continue;
    for (uint32_t k = top.end; k-- > top.begin;) {
      GameObject* object = s_.members[k].Get();
      if (object == nullptr) continue;
      FreeComponents(*object, [](const Component&) { return true; });
      db_.Free(object);
    }
  }
}

}  // namespace engine
