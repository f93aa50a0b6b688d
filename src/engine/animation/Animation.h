#pragma once
#include "engine/animation/AnimationClip.h"
#include "engine/content/Asset.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"

namespace engine {

// A component that takes the events of its object's animations.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void ReceiveAnimationEvent(const AnimationEvent& event) = 0;
};

// Plays one clip on its object's tree on game time: each frame it advances by the scaled frame
// step, sets the curves' transforms, and hands every event whose time playback passed (the
// start of the clip included, each event once per pass) to the AnimationEventReceivers on the
// object, in time order. A looping clip wraps (a long step runs every pass it covers); another
// clip stops at its end. Curves whose path names no object are skipped. Main thread.
class Animation final : public Behaviour {
 public:
  AnimationClip* Clip() const { return clip_.Get(); }
  void SetClip(AnimationClip* clip) { clip_ = AssetRef<AnimationClip>(clip); }
  bool playAutomatically = true;

  // Starts the clip from its beginning.
  void Play();
  void Stop() { playing_ = false; }
  bool IsPlaying() const { return playing_; }
  // The playback time within the clip.
  float PlaybackTime() const { return time_; }

  static void DescribeFields(Fields<Animation>& f);
  static void RegisterType();

 protected:
  void Start() override;
  void Update() override;

 private:
  void Advance(float step);
  void FireEvents(float from, float to, bool includeFrom);
  void Apply();

  AssetRef<AnimationClip> clip_;
  bool playing_ = false;
  bool fresh_ = false;  // no event has been considered since Play
  float time_ = 0;
};

}  // namespace engine
