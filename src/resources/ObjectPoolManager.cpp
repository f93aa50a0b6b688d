/*
 * Loads a template through ResourceManager and copies it into the scene, while destruction goes
 * straight to the engine.
 */
#include "resources/ObjectPoolManager.h"

#include "engine/scene/Template.h"
#include "resources/ResourceManager.h"

namespace Orvo {

engine::GameObject* ObjectPoolManager::LoadPrefabAndInstantiate(const std::string& prefabPath,
                                                                engine::Transform* parent) {
  // The local shared pointer keeps the holder, and with it the template, alive until the copy is
  // made.
  const std::shared_ptr<RefObject> holder = ResourceManager::LoadPrefab(prefabPath, "GameObject");
  auto* prefab = holder ? dynamic_cast<engine::Template*>(holder->obj()) : nullptr;
  if (prefab == nullptr) return nullptr;
  return prefab->Instantiate(parent, false);
}

void ObjectPoolManager::DestoryObj(engine::GameObject* obj, bool /*isRecovery*/) {
  engine::Object::Destroy(obj);
}

}  // namespace Orvo
