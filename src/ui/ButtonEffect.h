#pragma once
#include <functional>

#include "engine/events/EventHandlers.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"
#include "engine/ui/ListenerList.h"

// Press-to-shrink: while pressed, the target (this object's transform, or its parent's with
// m_IsEffectParent) is scaled to its initial scale times m_MaxScaleRatio; on release the initial
// scale comes back. With a ratio of exactly 1 presses change nothing and raise nothing. The
// initial scale is taken when the component wakes. Main thread only.
class ButtonEffect : public engine::Behaviour,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler {
 public:
  engine::Vector3 m_InitialScale;
  float m_MaxScaleRatio = 0.95f;
  bool m_IsEffectParent = false;
  // Raised with the scale just set.
  engine::ListenerList<engine::Vector3> onPointerDown{"ButtonEffect.onPointerDown"};
  engine::ListenerList<engine::Vector3> onPointerUp{"ButtonEffect.onPointerUp"};

  void OnPointerDown(engine::PointerEventData& data) override;
  void OnPointerUp(engine::PointerEventData& data) override;

  static void DescribeFields(engine::Fields<ButtonEffect>& fields);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::Transform> target_;
};
