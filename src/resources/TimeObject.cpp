/*
 * Wraps an opened bundle in a holder with a 10-second lifetime and enters it in the auto-release
 * pool before handing it back.
 */
#include "resources/TimeObject.h"

#include "resources/AutoReleasePool.h"

namespace Orvo {

TimeObject::TimeObject(engine::Bundle* obj, float seconds) : _obj(obj), _time(seconds) {}

std::shared_ptr<TimeObject> TimeObject::Create(engine::Bundle* ab, const std::string& abName) {
  auto holder = std::make_shared<TimeObject>(ab, static_cast<float>(_CACHE_TIME_));
  AutoReleasePool::Instance()->AddToAutoRelease(holder, abName);
  return holder;
}

}  // namespace Orvo
