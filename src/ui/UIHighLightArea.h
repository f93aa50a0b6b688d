#pragma once
#include "engine/content/Asset.h"
#include "engine/content/Material.h"
#include "engine/math/Bounds.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"

namespace engine {
class Image;
}

namespace Orvo {

// The dimming of a guided step: an image drawn with the highlight material, which leaves clear
// the rectangle its "_Bounds" property names (centre x, centre y, half-width, half-height in
// the image's local space; all zero: no hole). Lay the dimming image out so that its local
// space is the guided window's root space (a full-screen image at the canvas centre, as
// windows are). The material set-up runs once, at creation or at the first bounds call,
// whether it succeeds or not. Main thread only.
class UIHighLightArea : public engine::Behaviour {
 public:
  // The dimming image; when unassigned, the image of the same object.
  engine::Ref<engine::Image> target;
  // Authored, or made from the shader "UI/GuideHighLight".
  engine::AssetRef<engine::Material> guideMaterial;
  bool HasInit() const { return hasInit_; }

  // "_Bounds" = (centre x, centre y, extents x, extents y); nothing without a material.
  void SetBounds(const engine::Bounds& bounds);
  // "_Bounds" = 0: the whole image dims.
  void ResetBounds();

  static void DescribeFields(engine::Fields<UIHighLightArea>& fields);

 protected:
  void Awake() override;

 private:
  void InitMaterial();

  bool hasInit_ = false;
};

}  // namespace Orvo
