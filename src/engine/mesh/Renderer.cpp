#include "engine/mesh/Renderer.h"

#include "engine/content/FieldReader.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

void Renderer::SetSharedMaterial(Material* material) {
  shared_ = AssetRef<Material>(material);
  instance_ = nullptr;
}

Material* Renderer::GetMaterial() {
  if (instance_.Get() == nullptr && shared_.Get() != nullptr) {
    Material* copy = Asset::Create<Material>();
    copy->CopyFrom(*shared_.Get());
    copy->SetName(shared_->Name() + " (Instance)");
    instance_ = AssetRef<Material>(copy);
  }
  return instance_.Get();
}

void Renderer::LoadRendererFields(Renderer& renderer, const FieldReader& fields) {
  if (fields.Has("material")) {
    renderer.SetSharedMaterial(fields.AssetRefOf<Material>("material", "Material"));
  }
}

void MeshRenderer::RegisterType() {
  TypeRegistry::RegisterFields<MeshRenderer>(
      [](MeshRenderer& r, const FieldReader& f) { LoadRendererFields(r, f); });
}

void SkinnedMeshRenderer::RegisterType() {
  TypeRegistry::RegisterFields<SkinnedMeshRenderer>(
      [](SkinnedMeshRenderer& r, const FieldReader& f) { LoadRendererFields(r, f); });
}

}  // namespace engine
