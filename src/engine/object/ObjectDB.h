#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

// Owns every engine object of one Player in a slot table. A handle is (slot, serial); serials
// come from a process-wide counter and are never reused, so a handle from a destroyed object or
// from an earlier Player never resolves to a different object.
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
    auto object = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = object.get();
    Insert(std::move(object));
    return raw;
  }

  Object* Resolve(uint32_t slot, uint64_t serial) const {
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    return s.serial == serial ? s.object.get() : nullptr;
  }

  // Frees the object's memory at once; callers run its teardown first.
  void Free(Object* object);

  size_t Count() const { return count_; }
  // How many objects this table has freed so far: while it stays the same, every object seen
  // alive since is still alive (caches of raw pointers check it instead of resolving).
  uint64_t Frees() const { return frees_; }

  // Every live object, in slot order (tools and leak reports).
  template <class F>
  void ForEach(F&& f) const {
    for (const Slot& s : slots_) {
      if (s.object) f(*s.object);
    }
  }

 private:
  struct Slot {
    std::unique_ptr<Object> object;
    uint64_t serial = 0;
    uint32_t nextFree = 0;
  };

  void Insert(std::unique_ptr<Object> object);

  static inline ObjectDB* current_ = nullptr;
  ObjectDB* previous_ = nullptr;
  std::vector<Slot> slots_;
  uint32_t freeHead_ = UINT32_MAX;
  size_t count_ = 0;
  uint64_t frees_ = 0;
};

}  // namespace engine
