#pragma once
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "engine/object/FreeBitmap.h"
#include "engine/object/Object.h"
#include "engine/object/SizeClassPool.h"

namespace engine {

struct TeardownScratch;

// Owns every engine object of one Player in a slot table. A handle is (slot, serial); serials
// come from a process-wide counter and are never reused, so a handle from a destroyed object or
// from an earlier Player never resolves to a different object. The objects' memory comes from
// the table's own pool (SizeClassPool.h), so that objects made together stay together.
class ObjectDB {
 public:
  ObjectDB();
  ~ObjectDB();
  ObjectDB(const ObjectDB&) = delete;
  ObjectDB& operator=(const ObjectDB&) = delete;

  // The database of the running Player, or null when none exists.
  static ObjectDB* Current() { return current_; }

  template <class T, class... A>
  T* Create(A&&... args) {
    static_assert(std::is_base_of_v<Object, T>);
    static_assert(alignof(T) <= SizeClassPool::kAlignment);
    void* memory = pool_.Allocate(sizeof(T));
    T* object;
    try {
      object = ::new (memory) T(std::forward<A>(args)...);
    } catch (...) {
      pool_.Deallocate(memory, sizeof(T));
      throw;
    }
    Insert(object, sizeof(T));
    return object;
  }

  Object* Resolve(uint32_t slot, uint64_t serial) const {
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    return s.serial == serial ? s.object : nullptr;
  }

  // Frees the object's memory at once; callers run its teardown first.
  void Free(Object* object);

  size_t Count() const { return count_; }
  // How many objects this table has freed so far: while it stays the same, every object seen
  // alive since is still alive (caches of raw pointers check it instead of resolving).
  uint64_t Frees() const { return frees_; }

  // Storage for one teardown batch (TeardownBatch.h): a spare one when there is one.
  std::unique_ptr<TeardownScratch> TakeTeardownScratch();
  void GiveBackTeardownScratch(std::unique_ptr<TeardownScratch> scratch);

  // Every live object, in slot order (tools and leak reports).
  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& s : slots_) {
      if (s.object) f(*s.object);
    }
  }

 private:
  struct Slot {
    Object* object = nullptr;
    uint64_t serial = 0;
    uint32_t size = 0;  // of the object's most derived type, as allocated
  };

  void Insert(Object* object, size_t size);
  // Runs the destructor and hands the memory back to the pool.
  void Delete(Object* object, size_t size) noexcept;

  static inline ObjectDB* current_ = nullptr;
  ObjectDB* previous_ = nullptr;
  // Before the slots: the objects' memory outlives the table.
  SizeClassPool pool_;
  std::vector<Slot> slots_;
  FreeBitmap freeSlots_;
  size_t count_ = 0;
  uint64_t frees_ = 0;
  std::vector<std::unique_ptr<TeardownScratch>> spareScratch_;
};

}  // namespace engine
