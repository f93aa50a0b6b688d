/*
 * Drives the cut-out of a dimming image through one shader property. Each entry point first goes
 * through InitMaterial, so bounds may be set before Awake has run; the property is then written to
 * the shared guideMaterial, not to the image.
 */
#include "ui/UIHighLightArea.h"

#include "core/Logger.h"
#include "engine/content/Material.h"
#include "engine/content/Shader.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Image.h"

namespace Orvo {

void UIHighLightArea::Awake() {
  InitMaterial();
}

void UIHighLightArea::InitMaterial() {
  if (hasInit_) return;
  // Set before the work, so a missing shader is logged once and not again on every bounds call.
  hasInit_ = true;
  if (!guideMaterial) {
    engine::Shader* shader = engine::Shader::Find("UI/GuideHighLight");
    if (shader == nullptr) {
      Logger::LogError("Hasnot found UI/GuideHighLight Shader");
      return;
    }
    // Only reached without an authored material, which is otherwise used as it is.
    guideMaterial =
        engine::AssetRef<engine::Material>(engine::Asset::Create<engine::Material>(shader));
  }
  if (target.Get() == nullptr) target = GetGameObject()->GetComponent<engine::Image>();
  if (engine::Image* image = target.Get()) image->SetMaterial(guideMaterial.Get());
}

void UIHighLightArea::SetBounds(const engine::Bounds& bounds) {
  InitMaterial();
  // A centre of (100, 50) with extents (80, 30) gives {100, 50, 80, 30}: the hole runs from 20 to
  // 180 across and from 20 to 80 up.
  if (engine::Material* material = guideMaterial.Get())
    material->SetVector("_Bounds",
                        {bounds.center.x, bounds.center.y, bounds.extents.x, bounds.extents.y});
}

void UIHighLightArea::ResetBounds() {
  InitMaterial();
  if (engine::Material* material = guideMaterial.Get())
    material->SetVector("_Bounds", {0, 0, 0, 0});
}

void UIHighLightArea::DescribeFields(engine::Fields<UIHighLightArea>& fields) {
  fields.Add("target", &UIHighLightArea::target)
      .Add("guideMaterial", &UIHighLightArea::guideMaterial);
}

}  // namespace Orvo
