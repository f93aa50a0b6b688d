#pragma once
#include <cstdint>

#include "engine/object/Behaviour.h"

namespace Orvo {

// The boot component of the scene "LaunchScene": its start creates the managers in their fixed
// order, sets screen sleep and frame rate, and hands control to the scripts.
class Main : public engine::Behaviour {
 public:
  // The launch-scene guard, run once at application load: unless the active scene is
  // "LaunchScene" or "Director", load "LaunchScene".
  static void Initialize();

  enum class BootKind { Main, Director };
  // The boot sequence. An error thrown by a step ends the boot at that step; managers created
  // so far stay.
  static void Boot(BootKind kind);

  // The millisecond component (0 to 999) of an elapsed time, as the version-check line logs it.
  static int MillisecondPart(int64_t elapsedMilliseconds);

 protected:
  void Start() override;
};

// The boot component of the scene "Director": the same boot without the platform manager and
// the object pool manager, running the chunk "director".
class Director : public engine::Behaviour {
 protected:
  void Start() override;
};

}  // namespace Orvo
