#pragma once
#include <memory>
#include <string>

#include "engine/content/Bundle.h"
#include "engine/object/Ref.h"
#include "resources/ITime.h"

namespace Orvo {

// Holder of an opened bundle with a remaining lifetime in seconds of scaled game time. The
// auto-release pool ages it every frame and unloads the bundle (keeping what was loaded from it)
// once the lifetime has run out. Main thread only.
class TimeObject : public ITime {
 public:
  // The lifetime, in seconds, given to an opened bundle.
  static constexpr int _CACHE_TIME_ = 10;

  // Not registered with the pool.
  TimeObject(engine::Bundle* obj, float seconds);

  // A holder of `ab` with the full lifetime, registered with the pool under `abName`; returned
  // even when the pool refused it (a holder of that name is already registered).
  static std::shared_ptr<TimeObject> Create(engine::Bundle* ab, const std::string& abName);

  void Restore() { _time = _CACHE_TIME_; }
  // Ends the lifetime: the bundle is unloaded at the pool's next pass.
  void Delete() { _time = 0; }
  void IncreaseSurvivalCount(float seconds) override { _time += seconds; }
  void DecreaseSurvivalCount(float seconds) override { _time -= seconds; }

  engine::Bundle* obj() const { return _obj.Get(); }
  float ReaminTime() const { return _time; }

 private:
  engine::Ref<engine::Bundle> _obj;
  float _time;
};

}  // namespace Orvo
