#pragma once

namespace Orvo {

// A holder with a remaining lifetime in seconds.
class ITime {
 public:
  virtual ~ITime() = default;
  virtual void IncreaseSurvivalCount(float seconds) = 0;
  virtual void DecreaseSurvivalCount(float seconds) = 0;
};

}  // namespace Orvo
