/*
 * Switches a transform, picked once in Awake, between two scales as the pointer goes down and up;
 * both come from the stored initial scale, not the current one, so repeated presses do not
 * compound.
 */
#include "ui/ButtonEffect.h"

void ButtonEffect::Awake() {
  engine::Transform* own = GetTransform();
  target_ = m_IsEffectParent && own->Parent() != nullptr ? own->Parent() : own;
  m_InitialScale = target_->LocalScale();
}

void ButtonEffect::OnPointerDown(engine::PointerEventData& /*data*/) {
  if (m_MaxScaleRatio == 1 || target_.IsNull()) return;
  // An initial scale of (2, 2, 2) with ratio 0.95 gives (1.9, 1.9, 1.9).
  const engine::Vector3 scale = m_InitialScale * m_MaxScaleRatio;
  target_->SetLocalScale(scale);
  onPointerDown.Invoke(scale);
}

void ButtonEffect::OnPointerUp(engine::PointerEventData& /*data*/) {
  if (m_MaxScaleRatio == 1 || target_.IsNull()) return;
  target_->SetLocalScale(m_InitialScale);
  onPointerUp.Invoke(m_InitialScale);
}

void ButtonEffect::DescribeFields(engine::Fields<ButtonEffect>& fields) {
  fields.Add("m_InitialScale", &ButtonEffect::m_InitialScale)
      .Add("m_MaxScaleRatio", &ButtonEffect::m_MaxScaleRatio)
      .Add("m_IsEffectParent", &ButtonEffect::m_IsEffectParent);
}
