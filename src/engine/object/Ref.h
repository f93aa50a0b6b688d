#pragma once
#include <concepts>
#include <cstdint>

#include "engine/object/ObjectDB.h"

namespace engine {

// A weak handle to an engine object. It reads as null once the object is destroyed (and when it
// was never set). Copying is free; resolving is a slot lookup. Main thread only.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) {
    if (object != nullptr) {
      slot_ = object->Slot();
      serial_ = object->Serial();
    }
  }
  template <class U>
  requires std::derived_from<U, T> Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const {
    if (serial_ == 0) return nullptr;
    const ObjectDB* db = ObjectDB::Current();
    return db ? static_cast<T*>(db->Resolve(slot_, serial_)) : nullptr;
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsNull() const { return Get() == nullptr; }

  // A handle of another type to the same object, null when the object is not a U.
  template <class U>
  Ref<U> As() const {
    return Ref<U>(dynamic_cast<U*>(Get()));
  }

  // Identity of the referenced object, also after it is gone.
  uint64_t Serial() const { return serial_; }
  bool operator==(const Ref& other) const { return serial_ == other.serial_; }
  bool operator==(const T* object) const { return Get() == object; }

  void Reset() { *this = Ref(); }

 private:
  uint32_t slot_ = 0;
  uint64_t serial_ = 0;
};

}  // namespace engine
