#pragma once
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/RectTransform.h"
#include "engine/object/Ref.h"
#include "lua/Callback.h"
#include "ui/ICustomCycle.h"
#include "ui/IEventClear.h"
#include "ui/UIDragListener.h"

namespace Orvo {

// A slider: a handle dragged along x from `slideFrom` over `slideLength` units and a fill
// (`mask`) whose width follows the value (0..1). The handle is hooked through its drag
// listener `slide`: the slider puts its own callback there (replacing a script's) when it
// wakes, and again whenever its window is placed, since closing a window clears every
// listener in it. Without a handle (`canDrag` false) the slider only shows values set by
// script. The script callback hears the value on every drag step. Main thread only.
class OVSlider : public engine::Behaviour, public IEventClear, public ICustomCycle {
 public:
  engine::Ref<UIDragListener> slide;
  engine::Ref<engine::RectTransform> mask;
  bool canDrag = true;
  float slideFrom = 0;
  float slideLength = 100;
  engine::Ref<engine::RectTransform> slideTrans;
  float m_posY = 0;
  float m_rectHeight = 0;
  float mSlideValue = 0;
  Callback<float> forLuaEvent;

  // Replaces the script callback.
  void RegisterEvent(Callback<float> callback);
  void RemoveEvent() { forLuaEvent.Reset(); }
  void Clear() override { forLuaEvent.Reset(); }
  // Clamps to [0, 1] and places the handle (when it can be dragged) and the fill.
  void SetSlideValue(float value);
  float GetSlideValue() const { return mSlideValue; }

  // A reused window gets its handle back.
  void AttachToParent() override { Hook(); }
  void RemoveFromParent() override {}

  static void DescribeFields(engine::Fields<OVSlider>& fields);

 protected:
  void Awake() override;
  void OnDestroy() override { forLuaEvent.Reset(); }

 private:
  void Hook();
  void OnDrag(const std::string& command, engine::Vector2 delta);
};

}  // namespace Orvo
