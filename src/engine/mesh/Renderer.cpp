/*
 * Keeps a renderer's shared material and, on demand, its own copy, and registers the two concrete
 * renderer types. Once made, the copy is returned until a shared material is set again.
 */
#include "engine/mesh/Renderer.h"

#include "engine/content/FieldReader.h"
#include "engine/object/TypeRegistry.h"

namespace engine {

void Renderer::SetSharedMaterial(Material* material) {
  shared_ = AssetRef<Material>(material);
  // Dropped even when the same material is set again, so the next GetMaterial makes a fresh copy.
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

void Renderer::DescribeFields(Fields<Renderer>& f) {
  f.Add("material", &Renderer::SharedMaterial, &Renderer::SetSharedMaterial);
}

void MeshRenderer::RegisterType() {
  TypeRegistry::Register<MeshRenderer>();
}

void SkinnedMeshRenderer::RegisterType() {
  TypeRegistry::Register<SkinnedMeshRenderer>();
}

}  // namespace engine
