#include "scene/SceneTypes.h"

#include "engine/animation/Animation.h"
#include "engine/mesh/Renderer.h"
#include "engine/object/TypeRegistry.h"
#include "scene/OVAnimationEvent.h"
#include "scene/OVLevel.h"
#include "scene/OVLevelEffects.h"
#include "scene/OVShadow.h"

namespace Orvo {

void RegisterSceneTypes() {
  engine::MeshRenderer::RegisterType();
  engine::SkinnedMeshRenderer::RegisterType();
  engine::Animation::RegisterType();
  engine::TypeRegistry::RegisterFields<OVShadow>(&OVShadow::LoadFields);
  engine::TypeRegistry::RegisterFields<OVLevel>(&OVLevel::LoadFields);
  engine::TypeRegistry::RegisterFields<OVLevelEffects>(&OVLevelEffects::LoadFields);
  engine::TypeRegistry::Register<OVAnimationEvent>();
}

}  // namespace Orvo
