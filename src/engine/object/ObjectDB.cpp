#include "engine/object/ObjectDB.h"

#include <atomic>

namespace engine {
namespace {
std::atomic<uint64_t> g_nextSerial{1};
}

ObjectDB::ObjectDB() : previous_(current_) {
  current_ = this;
}

ObjectDB::~ObjectDB() {
  // Objects may look each other up while they are freed: keep the table valid until the end.
  for (Slot& s : slots_) {
    if (s.object) {
      s.serial = 0;
      s.object.reset();
    }
  }
  if (current_ == this) current_ = previous_;
}

void ObjectDB::Insert(std::unique_ptr<Object> object) {
  uint32_t slot;
  if (freeHead_ != UINT32_MAX) {
    slot = freeHead_;
    freeHead_ = slots_[slot].nextFree;
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  object->slot_ = slot;
  object->serial_ = g_nextSerial.fetch_add(1, std::memory_order_relaxed);
  slots_[slot].serial = object->serial_;
  slots_[slot].object = std::move(object);
  ++count_;
}

void ObjectDB::Free(Object* object) {
  if (object == nullptr || Resolve(object->slot_, object->serial_) != object) return;
  Slot& s = slots_[object->slot_];
  s.serial = 0;
  // Move out first so that a destructor looking the object up already sees it gone.
  std::unique_ptr<Object> doomed = std::move(s.object);
  s.nextFree = freeHead_;
  freeHead_ = object->slot_;
  --count_;
  ++frees_;
  doomed.reset();
}

}  // namespace engine
