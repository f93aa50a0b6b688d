#include "engine/object/ObjectDB.h"

#include <atomic>
#include <utility>

#include "engine/object/TeardownBatch.h"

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
    if (s.object != nullptr) {
      s.serial = 0;
      Delete(std::exchange(s.object, nullptr), s.size);
    }
  }
  if (current_ == this) current_ = previous_;
}

std::unique_ptr<TeardownScratch> ObjectDB::TakeTeardownScratch() {
  if (spareScratch_.empty()) return std::make_unique<TeardownScratch>();
  std::unique_ptr<TeardownScratch> scratch = std::move(spareScratch_.back());
  spareScratch_.pop_back();
  return scratch;
}

void ObjectDB::GiveBackTeardownScratch(std::unique_ptr<TeardownScratch> scratch) {
  spareScratch_.push_back(std::move(scratch));
}

void ObjectDB::Insert(Object* object, size_t size) {
  uint32_t slot;
  // The lowest free slot: objects made in a row get slots in order, which keeps handle lookups
  // walking the table in order.
  if (const size_t free = freeSlots_.TakeLowest(); free != FreeBitmap::kNone) {
    slot = static_cast<uint32_t>(free);
  } else {
    slot = static_cast<uint32_t>(slots_.size());
    slots_.emplace_back();
    freeSlots_.Grow(1, false);
  }
  object->slot_ = slot;
  object->serial_ = g_nextSerial.fetch_add(1, std::memory_order_relaxed);
  slots_[slot].serial = object->serial_;
  slots_[slot].object = object;
  slots_[slot].size = static_cast<uint32_t>(size);
  ++count_;
}

void ObjectDB::Free(Object* object) {
  if (object == nullptr || Resolve(object->slot_, object->serial_) != object) return;
  Slot& s = slots_[object->slot_];
  s.serial = 0;
  // Out of the table first, so that a destructor looking the object up already sees it gone.
  s.object = nullptr;
  freeSlots_.Release(object->slot_);
  --count_;
  ++frees_;
  Delete(object, s.size);
}

void ObjectDB::Delete(Object* object, size_t size) noexcept {
  // The most derived object's address, which is what was allocated.
  void* memory = dynamic_cast<void*>(object);
  object->~Object();
  pool_.Deallocate(memory, size);
}

}  // namespace engine
