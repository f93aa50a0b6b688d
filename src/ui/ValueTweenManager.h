#pragma once
#include "core/MonoSingleton.h"
#include "engine/tween/Tween.h"
#include "lua/Callback.h"

namespace Orvo {

// Value tweens whose every step goes to a script: a number from `beginValue` to `endValue` over
// `duration` seconds with the tweens' default easing. The returned tween is the script's to
// ease, loop, complete or kill. The manager object comes into being on the first read of
// Instance; the tweens need none. Main thread only.
class ValueTweenManager : public MonoSingleton<ValueTweenManager> {
 public:
  static engine::Tween To(float beginValue, float endValue, float duration,
                          Callback<float> callback);
  // The integer form: every step hears the nearest integer.
  static engine::Tween To(int beginValue, int endValue, float duration, Callback<int> callback);
};

}  // namespace Orvo
