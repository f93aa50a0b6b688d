#include "ui/OVGrayMaterial.h"

#include "engine/content/Asset.h"
#include "engine/content/Material.h"
#include "engine/content/Shader.h"

namespace Orvo {

engine::Material* OVGrayMaterial::GetGrayMat() {
  // Held weakly: the greyed images hold it; once none does, an unload of unused assets may
  // take it (or a new Player starts without it) and the next request makes it again.
  static engine::Ref<engine::Material> grayMat;
  if (engine::Material* held = grayMat.Get()) return held;
  engine::Shader* shader = engine::Shader::Find("UI/DefaultGray");
  if (shader == nullptr) return nullptr;
  engine::Material* material = engine::Asset::Create<engine::Material>(shader);
  material->SetName("UI/DefaultGray");
  grayMat = material;
  return material;
}

}  // namespace Orvo
