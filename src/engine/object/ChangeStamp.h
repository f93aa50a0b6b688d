#pragma once
#include <cstdint>

namespace engine {

// A counter that every change able to alter what is drawn moves on: transforms (position,
// rotation, scale, rect values, parent, sibling order), UI components becoming live or not, and
// the values of materials and canvas groups. The renderer compares it with the value of its last
// frame: when it has not moved and no graphic is dirty, the last draw list is drawn again as it
// is. Main thread only.
class ChangeStamp {
 public:
  static uint64_t Value() { return value_; }
  static void Bump() { ++value_; }

 private:
  static inline uint64_t value_ = 1;
};

}  // namespace engine
