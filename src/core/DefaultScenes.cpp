/*
 * Supplies built-in scene descriptions by name and registers the component types that scenes refer
 * to. Find builds a new description on each call, with the boot object first and the UI root
 * second, and keeps no state. The components are given as names, not types, so
 * RegisterFrameworkTypes has to run before such a scene is instantiated.
 */
#include "core/DefaultScenes.h"

#include "core/Main.h"
#include "engine/object/TypeRegistry.h"
#include "engine/ui/UITypes.h"
#include "engine/ui/WidgetTypes.h"
#include "media/MediaTypes.h"
#include "resources/AudioSet.h"
#include "resources/GameObjectSet.h"
#include "resources/ResetSprite.h"
#include "resources/SpriteSet.h"
#include "scene/SceneTypes.h"
#include "script/LuaCSCoroutine.h"
#include "script/LuaMonoBehaviour.h"
#include "ui/ScrollTypes.h"
#include "ui/StandardUIRoot.h"
#include "ui/UIBind.h"
#include "ui/UIGuideTypes.h"
#include "ui/UILayerTypes.h"
#include "ui/UISet.h"
#include "ui/UIWidgetTypes.h"

namespace Orvo {

std::optional<engine::SceneDescription> DefaultScenes::Find(const std::string& name) {
  // Captures the name by reference, which holds because the lambda is used only inside this call.
  // The scene takes the requested name, while the object and component names come from the
  // arguments.
  const auto single = [&name](const char* object, const char* component) {
    engine::SceneDescription scene;
    scene.name = name;
    engine::ObjectDescription root;
    root.name = object;
    root.components.push_back({component, "{}"});
    scene.roots.push_back(std::move(root));
    // Both boots start the UI manager, which looks for this root.
    scene.roots.push_back(StandardUIRoot());
    return scene;
  };
  if (name == "LaunchScene") return single("Main", "Main");
  if (name == "Director") return single("Director", "Director");
  // An unknown name is not an error here: the empty result leaves the decision to the caller.
  return std::nullopt;
}

void RegisterFrameworkTypes() {
  engine::TypeRegistry::Register<Main>();
  engine::TypeRegistry::Register<Director>();
  engine::TypeRegistry::Register<LuaCSCoroutine>();
  engine::RegisterUITypes();
  engine::RegisterWidgetTypes();
  engine::TypeRegistry::Register<GameObjectSet>();
  engine::TypeRegistry::Register<ResetSprite>();
  engine::TypeRegistry::Register<SpriteSet>();
  engine::TypeRegistry::Register<AudioSet>();
  engine::TypeRegistry::Register<UIBind>();
  engine::TypeRegistry::Register<UISet>();
  engine::TypeRegistry::Register<LuaMonoBehaviour>();
  RegisterSceneTypes();
  RegisterMediaTypes();
  RegisterUIGuideTypes();
  RegisterUILayerTypes();
  RegisterUIWidgetTypes();
  RegisterScrollTypes();
}

}  // namespace Orvo
