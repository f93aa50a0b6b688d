/*
 * Runs one repeating tween on an image's transform, picked by tweenType. Awake settles which image
 * is used and may start it; StartTween drops the old tween before it builds the new one, and
 * `tweener` holds the only handle to it.
 */
#include "ui/TweenImage.h"

#include "engine/object/GameObject.h"
#include "engine/tween/Tweens.h"

namespace Orvo {

void TweenImage::Awake() {
  // An image assigned in the template wins over the one on this object.
  if (image.IsNull()) image = GetGameObject()->GetComponent<engine::Image>();
  if (autoPlay) StartTween();
}

void TweenImage::StartTween() {
  if (image.IsNull()) return;
  EndTween();
  engine::Transform& t = *image->GetTransform();
  switch (tweenType) {
    case TweenType::Scale:
      tweener = engine::tweens::UniformScale(t, endValue, duration);
      break;
    case TweenType::MoveX:
      tweener = engine::tweens::LocalX(t, endValue, duration);
      break;
    case TweenType::MoveY:
      tweener = engine::tweens::LocalY(t, endValue, duration);
      break;
    case TweenType::MoveXY: {
      engine::Ref<engine::Transform> target(&t);
      // All three components are tweened, z towards 0: from (10, 20, 5) with end values 100 and
      // 50, the image goes to (100, 50, 0) and back.
      tweener = engine::TweenSystem::Current().ToCustom(
          [target] {
            const engine::Vector3 p = target->LocalPosition();
            return engine::tweens::Value(p.x, p.y, p.z);
          },
          [target](const engine::TweenValue& v) {
            target->SetLocalPosition({v.v[0], v.v[1], v.v[2]});
          },
          3, nullptr, engine::tweens::Value(endValue, endValue2, 0), duration, &t);
      break;
    }
    default:
      // Leaves before SetLoops, as there is no new tween; the old one has already been ended.
      return;
  }
  tweener.SetLoops(loop, engine::LoopType::Yoyo);
}

void TweenImage::EndTween() {
  tweener.Kill(false);
  tweener = {};
}

void TweenImage::DescribeFields(engine::Fields<TweenImage>& fields) {
  fields.Add("image", &TweenImage::image)
      .Add("tweenType", &TweenImage::tweenType)
      .Add("endValue", &TweenImage::endValue)
      .Add("duration", &TweenImage::duration)
      .Add("loop", &TweenImage::loop)
      .Add("autoPlay", &TweenImage::autoPlay)
      .Add("endValue2", &TweenImage::endValue2);
}

}  // namespace Orvo
