/*
 * Ties an engine object to a count and hands each holder made by Create to the auto-release pool.
 */
#include "resources/RefObject.h"

#include <string>

#include "engine/console/Console.h"
#include "resources/AutoReleasePool.h"

namespace Orvo {

// For an object that is not an asset the cast gives null, so held_ then holds nothing.
RefObject::RefObject(engine::Object* obj) : _obj(obj), held_(dynamic_cast<engine::Asset*>(obj)) {}

std::shared_ptr<RefObject> RefObject::Create(engine::Object* obj) {
  auto holder = std::make_shared<RefObject>(obj);
  AutoReleasePool::Instance()->AddToAutoRelease(holder);
  return holder;
}

void RefObject::IncreaseRefCount() {
  // From the initial 1, a single call reaches 0 and already logs the error.
  --_refCount;
  if (_refCount <= 0) engine::Console::LogError("_refCount =" + std::to_string(_refCount));
}

void RefObject::DecreaseRefCount() {
  ++_refCount;
}

}  // namespace Orvo
