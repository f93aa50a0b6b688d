/*
 * Moves a clip's playback time forward and writes the sampled curves to the object's tree. Play
 * resets the time and poses the object at once; from then on Update calls Advance, which fires the
 * events of the interval covered, wraps or stops at the clip's end, and calls Apply for the time
 * reached. Event receivers run in the middle of Advance, so playing_ and clip_ can change under
 * it.
 */
#include "engine/animation/Animation.h"

#include <string_view>
#include <vector>

#include "engine/content/FieldReader.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Time.h"

namespace engine {

namespace {

// Takes one path segment per pass: "Arm/Hand" goes to the child Arm, then to its child Hand. The
// first child wins among equal names, and a segment without a match ends the walk with null.
Transform* FindBelow(Transform* root, std::string_view path) {
  Transform* at = root;
  while (at != nullptr && !path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    Transform* next = nullptr;
    for (Transform* child : at->Children()) {
      if (child->GetGameObject()->Name() == name) {
        next = child;
        break;
      }
    }
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return at;
}

}  // namespace

void Animation::Play() {
  if (clip_.Get() == nullptr) return;
  playing_ = true;
  // Events at time 0 are not fired here but by the next Advance, which this flag tells to include
  // its starting time.
  fresh_ = true;
  time_ = 0;
  Apply();
}

void Animation::Start() {
  if (playAutomatically) Play();
}

void Animation::Update() {
  if (!playing_ || clip_.Get() == nullptr) return;
  Advance(static_cast<float>(Time::DeltaTime()));
}

void Animation::Advance(float step) {
  const AnimationClip& clip = *clip_.Get();
  float remaining = step;
  // A pass per wrap; the bound keeps a huge step on a tiny clip from spinning.
  for (int passes = 0; passes < 1000; ++passes) {
    const float end = time_ + remaining;
    if (end < clip.length) {
      FireEvents(time_, end, fresh_);
      fresh_ = false;
      time_ = end;
      break;
    }
    // With a looping clip of length 1 at time 0.9, a step of 0.3 fires the events up to 1 here,
    // leaves 0.2, and the next pass covers 0 to 0.2.
    FireEvents(time_, clip.length, fresh_);
    remaining = end - clip.length;
    if (!clip.loop) {
      time_ = clip.length;
      playing_ = false;
      break;
    }
    time_ = 0;
    fresh_ = true;
    // A receiver called above may have stopped playback or cleared the clip.
    if (clip_.Get() == nullptr || !playing_) return;
  }
  Apply();
}

void Animation::FireEvents(float from, float to, bool includeFrom) {
  // A receiver may stop playback or destroy things: copy what is needed first.
  const std::vector<AnimationEvent> events = clip_->Events();
  for (const AnimationEvent& event : events) {
    // Leaving out the start keeps an event at 0.5 from firing twice when one step ends at 0.5 and
    // the next begins there.
    const bool after = includeFrom ? event.time >= from : event.time > from;
    if (!after || event.time > to) continue;
    for (Component* c : std::vector<Component*>(GetGameObject()->Components())) {
      if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(c)) {
        receiver->ReceiveAnimationEvent(event);
      }
    }
  }
}

void Animation::Apply() {
  const AnimationClip* clip = clip_.Get();
  if (clip == nullptr) return;
  for (const TransformCurve& curve : clip->curves) {
    Transform* target = FindBelow(GetGameObject()->GetTransform(), curve.path);
    if (target == nullptr) continue;
    if (!curve.position.empty()) {
      target->SetLocalPosition(AnimationClip::Sample(curve.position, time_));
    }
    if (!curve.rotation.empty()) {
      target->SetLocalRotation(AnimationClip::Sample(curve.rotation, time_));
    }
    if (!curve.scale.empty()) target->SetLocalScale(AnimationClip::Sample(curve.scale, time_));
  }
}

void Animation::DescribeFields(Fields<Animation>& f) {
  f.Add("playAutomatically", &Animation::playAutomatically);
  f.Add("clip", &Animation::Clip, &Animation::SetClip);
}

void Animation::RegisterType() {
  TypeRegistry::Register<Animation>();
}

}  // namespace engine
