#include "ui/ValueTweenManager.h"

#include <utility>

#include "engine/tween/Tweens.h"

namespace Orvo {

// The tween holds the callback until it ends or is killed, which releases the script function.
engine::Tween ValueTweenManager::To(float beginValue, float endValue, float duration,
                                    Callback<float> callback) {
  return engine::tweens::Float(beginValue, endValue, duration,
                               [callback = std::move(callback)](float v) {
                                 if (callback) callback(v);
                               });
}

engine::Tween ValueTweenManager::To(int beginValue, int endValue, float duration,
                                    Callback<int> callback) {
  return engine::tweens::Int(beginValue, endValue, duration,
                             [callback = std::move(callback)](int v) {
                               if (callback) callback(v);
                             });
}

}  // namespace Orvo
