#pragma once
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/Sprite.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "engine/player/Routine.h"
#include "engine/ui/Image.h"

namespace Orvo {

// A sprite-sequence player: shows `frames` one after another on `image`, `interval` seconds of
// game time each, looping, until stopped. One sequence runs at a time; starting again restarts
// from the first frame. Writes "PlayAni Start <frames>" and, when a sequence ends by itself,
// "PlayAni Finish <index>" to the engine console. Main thread only.
class FrameImage : public engine::Behaviour {
 public:
  engine::Ref<engine::Image> image;
  float interval = 0.033f;
  bool autoPlay = false;
  std::vector<engine::AssetRef<engine::Sprite>> frames;
  bool isPlaying = false;

  // Activates this object and starts a new sequence from the first frame.
  void StartAni();
  // Stops the sequence and deactivates this object.
  void StopAni();

  static void DescribeFields(engine::Fields<FrameImage>& fields);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  engine::Routine Play();
  void StopSequence();

  engine::RoutineHandle sequence_;
  bool starting_ = false;  // StartAni's own activation must not start a second sequence
};

}  // namespace Orvo
