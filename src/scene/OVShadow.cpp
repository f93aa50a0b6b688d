/*
 * Pushes shadow parameters into the materials under an object. Awake gathers the materials into
 * mMatList, and UpdateShader writes to that list every frame. A renderer added after Awake is
 * therefore not served.
 */
#include "scene/OVShadow.h"

#include <string>

#include "engine/content/FieldReader.h"
#include "engine/mesh/Renderer.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"

namespace Orvo {

namespace {

template <class R>
void Collect(const engine::GameObject& object, std::vector<engine::Ref<engine::Material>>& into) {
  // The `false` leaves inactive objects out of the search.
  for (R* renderer : object.GetComponentsInChildren<R>(false)) {
    if (engine::Material* material = renderer->GetMaterial()) into.emplace_back(material);
  }
}

}  // namespace

void OVShadow::Awake() {
  mMatList.clear();
  Collect<engine::MeshRenderer>(*GetGameObject(), mMatList);
  Collect<engine::SkinnedMeshRenderer>(*GetGameObject(), mMatList);
}

void OVShadow::UpdateShader() {
  // The names are made once: this runs for every shadowed object every frame.
  static const std::string kWorldPos = "_WorldPos";
  static const std::string kProjDir = "_ShadowProjDir";
  static const std::string kPlane = "_ShadowPlane";
  static const std::string kFade = "_ShadowFadeParams";
  static const std::string kFalloff = "_ShadowFalloff";
  // Read anew on each call, so the shader follows a moving object.
  const engine::Vector3 p = GetTransform()->Position();
  const engine::Vector3 d = lightForward;
  for (const engine::Ref<engine::Material>& ref : mMatList) {
    engine::Material* material = ref.Get();
    if (material == nullptr) continue;
    // The fourth component only pads the position to the shader's four-component vector.
    material->SetVector(kWorldPos, {p.x, p.y, p.z, 0});
    material->SetVector(kProjDir, {d.x, d.y, d.z, 0});
    // These values are rewritten every frame, so setting them on the material elsewhere does not
    // last.
    material->SetVector(kPlane, {0, 1, 0, 0.1f});
    material->SetVector(kFade, {0, 1.5f, 0.7f, 0});
    material->SetFloat(kFalloff, 1.35f);
  }
}

}  // namespace Orvo
