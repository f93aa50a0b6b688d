#pragma once
#include <string>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class FieldReader;

template <class T>
struct Keyframe {
  float time = 0;
  T value{};
};

// The key frames of one transform of the animated tree: `path` is slash-separated below the
// animated object ("" for the object itself). Empty key lists leave that property alone.
struct TransformCurve {
  std::string path;
  std::vector<Keyframe<Vector3>> position;     // local position
  std::vector<Keyframe<Quaternion>> rotation;  // local rotation
  std::vector<Keyframe<Vector3>> scale;        // local scale
};

// A named event at a time of the clip: the animated object's receivers get `functionName` and
// `stringParameter` when playback passes `time`.
struct AnimationEvent {
  float time = 0;
  std::string functionName;
  std::string stringParameter;
};

// An authored key-frame clip of transforms with events. Values between keys are interpolated
// linearly (rotations spherically); before the first and after the last key they hold.
//
// File form: {"length": 2, "loop": false,
//   "curves": [{"path": "Arm", "position": [{"time": 0, "value": [0, 0, 0]}, ...],
//               "rotation": [{"time": 0, "value": [x, y, z, w]}], "scale": [...]}],
//   "events": [{"time": 0.5, "function": "onAnimationEvent", "string": "hit"}]}
class AnimationClip final : public Asset {
 public:
  float length = 0;
  bool loop = false;
  std::vector<TransformCurve> curves;

  const std::vector<AnimationEvent>& Events() const { return events_; }
  // Keeps events in time order (events at one time in the order added).
  void AddEvent(AnimationEvent event);

  static Vector3 Sample(const std::vector<Keyframe<Vector3>>& keys, float time);
  static Quaternion Sample(const std::vector<Keyframe<Quaternion>>& keys, float time);

  // Reads the file form; throws AssetError for fields of the wrong kind, negative times or a
  // length that is not positive.
  void Load(const FieldReader& fields);
  std::string TypeName() const override { return "AnimationClip"; }

 private:
  std::vector<AnimationEvent> events_;
};

}  // namespace engine
