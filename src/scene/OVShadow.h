#pragma once
#include <vector>

#include "engine/content/Material.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"

namespace engine {
class FieldReader;
}

namespace Orvo {

// Feeds the projected-shadow shader of its object's materials with the object's world position
// and fixed shadow parameters, every frame. The materials are collected once, when the component
// is created: the own material copy of each mesh renderer, then of each skinned mesh renderer,
// on the object and its active descendants. Materials destroyed later are skipped.
class OVShadow : public engine::Behaviour {
 public:
  engine::Vector3 lightForward{0, 1, 0};
  std::vector<engine::Ref<engine::Material>> mMatList;

  // Sets "_WorldPos", "_ShadowProjDir", "_ShadowPlane", "_ShadowFadeParams", "_ShadowFalloff".
  void UpdateShader();

  static void DescribeFields(engine::Fields<OVShadow>& f) {
    f.Add("lightForward", &OVShadow::lightForward);
  }

 protected:
  void Awake() override;
  void Update() override { UpdateShader(); }
};

}  // namespace Orvo
