#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/object/Ref.h"

namespace engine {

class Component;
class GameObject;
class Object;
class ObjectDB;
class Transform;

// Storage of one running teardown batch. The ObjectDB keeps the spare ones between batches, so
// that destroying objects allocates nothing once they have grown; a batch started from a hook
// of another takes one of its own.
struct TeardownScratch {
  struct Top {
    uint32_t begin;  // the top's subtree in `members`: top first, parents before children
    uint32_t end;
    bool withParent;  // lies inside a torn-down parent, and goes with it
  };
  std::vector<Ref<Object>> queued;
  std::vector<Ref<GameObject>> members;
  std::vector<Top> tops;
  std::vector<GameObject*> stack;
  std::vector<Ref<Component>> components;
  std::vector<Component*> freeing;
  std::vector<Transform*> leaving;
  std::vector<std::vector<Transform*>*> lists;
};

// Destroys objects now (Object::DestroyImmediate and DestroyImmediateAll). The live ones are
// taken in order, as DestroyImmediate one after another would, a block of kBlockSize at a time:
// the block's scene objects are marked torn down with their subtrees and their behaviours'
// hooks run (the hierarchy still in place), then the block's components other than transforms
// are freed while they are still in cache. The scene objects themselves, with their
// transforms, stay in their sibling lists (torn down, so lookups skip them) until every
// block's hooks have run; then they leave those lists together, one pass per list, and are
// freed. A hook therefore sees the objects of earlier blocks torn down and their components
// gone (handles read null), never freed memory. Objects freed by a destroy started from a
// hook are skipped.
class TeardownBatch {
 public:
  // Big enough to spread the cost of a block, small enough that a block's objects stay in a
  // core's cache from its hooks to its frees.
  static constexpr size_t kBlockSize = 128;

  static void Run(std::span<Object* const> objects);
  static void Run(std::span<const Ref<Object>> objects);

 private:
  TeardownBatch(ObjectDB& db, TeardownScratch& scratch) : db_(db), s_(scratch) {}
  void DestroyAll(std::span<const Ref<Object>> objects);
  void RunHooks(GameObject& top);
  void FreeBlockComponents(size_t firstTop);
  void DetachTops();
  void FreeTops();
  // Frees the components of `object` that `free` accepts, leaving the others on it.
  template <class Pred>
  void FreeComponents(GameObject& object, Pred free);

  ObjectDB& db_;
  TeardownScratch& s_;
};

}  // namespace engine
