/*
 * Keeps one value and draws it as handle position and fill width. A drag step goes from the hooked
 * listener to OnDrag, is turned from a position into a fraction, stored by SetSlideValue and then
 * reported to the script. Awake has to read the handle's y and the mask's height before its first
 * SetSlideValue, which writes both back.
 */
#include "ui/OVSlider.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace Orvo {

void OVSlider::Awake() {
  // Without a listener there is nothing to hook, so the slider becomes display only.
  if (canDrag && slide.IsNull()) canDrag = false;
  if (canDrag) {
    slideTrans = slide->GetGameObject()->GetRectTransform();
    if (!slideTrans.IsNull()) m_posY = slideTrans->AnchoredPosition().y;
    Hook();
  }
  if (!mask.IsNull()) m_rectHeight = mask->GetRect().height;
  SetSlideValue(0);
}

void OVSlider::Hook() {
  if (!canDrag || slide.IsNull()) return;
  // Held weakly: a handle outliving its slider drops the hook.
  std::function<void(int32_t, std::string, engine::Vector2)> hook =
      [self = engine::Ref<OVSlider>(this)](int32_t, const std::string& command,
                                           engine::Vector2 delta) {
        if (!self.IsNull()) self->OnDrag(command, delta);
      };
  slide->RegisterEvent(std::move(hook));
}

void OVSlider::OnDrag(const std::string& command, engine::Vector2 delta) {
  if (command != "Draging" || slideTrans.IsNull()) return;
  // Limits the lower end; SetSlideValue clamps the upper one. With slideFrom 10 and slideLength
  // 100, a handle at 50 moved by 20 gives x 70 and the value 0.6.
  const float x = std::max(slideTrans->AnchoredPosition().x + delta.x, slideFrom);
  SetSlideValue(slideLength != 0 ? (x - slideFrom) / slideLength : 0);
  if (!forLuaEvent) return;
  const Callback<float> callback = forLuaEvent;  // the script may replace it meanwhile
  // Passes the stored, clamped value rather than the raw fraction.
  callback(mSlideValue);
}

void OVSlider::RegisterEvent(Callback<float> callback) {
  forLuaEvent = std::move(callback);
}

void OVSlider::SetSlideValue(float value) {
  // A NaN would pass through std::clamp unchanged, as its comparisons are false, and reach the
  // handle and the fill.
  if (std::isnan(value)) value = 0;
  mSlideValue = std::clamp(value, 0.0f, 1.0f);
  const float p = mSlideValue * slideLength;
  if (canDrag && !slideTrans.IsNull()) slideTrans->SetAnchoredPosition({slideFrom + p, m_posY});
  if (!mask.IsNull()) mask->SetSizeDelta({p, m_rectHeight});
}

void OVSlider::DescribeFields(engine::Fields<OVSlider>& fields) {
  fields.Add("slide", &OVSlider::slide)
      .Add("mask", &OVSlider::mask)
      .Add("canDrag", &OVSlider::canDrag)
      .Add("slideFrom", &OVSlider::slideFrom)
      .Add("slideLength", &OVSlider::slideLength)
      .Add("slideTrans", &OVSlider::slideTrans)
      .Add("m_posY", &OVSlider::m_posY)
      .Add("m_rectHeight", &OVSlider::m_rectHeight);
}

}  // namespace Orvo
