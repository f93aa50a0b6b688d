#pragma once
#include "engine/content/Asset.h"
#include "engine/content/Material.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "engine/object/Transform.h"

#include <vector>

namespace engine {

class FieldReader;

// A component that would draw its object with a material. Nothing is drawn in 3D here; the
// renderer keeps the material state that effects drive. Main thread.
class Renderer : public Behaviour {
 public:
  // The material shared by every renderer authored with it.
  Material* SharedMaterial() const { return shared_.Get(); }
  // Replaces the shared material and forgets this renderer's own copy.
  void SetSharedMaterial(Material* material);
  // This renderer's own copy of the shared material, made on first use; changing it changes
  // this renderer only. Null without a shared material.
  Material* GetMaterial();

  // "material": an asset reference to a Material.
  static void DescribeFields(Fields<Renderer>& f);

 private:
  AssetRef<Material> shared_;
  AssetRef<Material> instance_;
};

class MeshRenderer final : public Renderer {
 public:
  static void DescribeFields(Fields<MeshRenderer>& f) { f.Include<Renderer>(); }
  static void RegisterType();
};

// A renderer deformed by a skeleton: its bones are transforms of the object's tree (set in code;
// the file form carries only the material).
class SkinnedMeshRenderer final : public Renderer {
 public:
  const std::vector<Ref<Transform>>& Bones() const { return bones_; }
  void SetBones(std::vector<Ref<Transform>> bones) { bones_ = std::move(bones); }
  static void DescribeFields(Fields<SkinnedMeshRenderer>& f) { f.Include<Renderer>(); }
  static void RegisterType();

 private:
  std::vector<Ref<Transform>> bones_;
};

}  // namespace engine
