/*
 * Fills the type registry in one call, which has to come before scene or template files that use
 * these components are read. A new scene component needs its own line here.
 */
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
  engine::TypeRegistry::Register<OVShadow>();
  engine::TypeRegistry::Register<OVLevel>();
  engine::TypeRegistry::Register<OVLevelEffects>();
  engine::TypeRegistry::Register<OVAnimationEvent>();
}

}  // namespace Orvo
