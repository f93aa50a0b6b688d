#pragma once
#include <cstdint>

#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

namespace Orvo {

// A looping move or scale of an image's transform, there and back again: `loop` times (-1
// endlessly) over `duration` seconds each way, with the tweens' default easing. Main thread
// only.
class TweenImage : public engine::Behaviour {
 public:
  enum class TweenType : int32_t { Scale = 0, MoveX = 1, MoveY = 2, MoveXY = 3 };

  engine::Ref<engine::Image> image;
  TweenType tweenType = TweenType::Scale;
  float endValue = 1;
  float duration = 1;
  int32_t loop = -1;
  bool autoPlay = false;
  float endValue2 = 1;
  engine::Tween tweener;

  // Scale: uniform scale to endValue; MoveX / MoveY: local x / y to endValue; MoveXY: local
  // position to (endValue, endValue2, 0); any other type: nothing. A tween this component
  // started before is killed first, so that one runs at a time.
  void StartTween();
  // Kills the tween without completing it: the image stays where it is.
  void EndTween();

  static void DescribeFields(engine::Fields<TweenImage>& fields);

 protected:
  void Awake() override;
};

}  // namespace Orvo
