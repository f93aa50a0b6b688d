#pragma once
#include <string>

#include "core/MonoSingleton.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace Orvo {

// Makes scene objects from object templates and destroys them. Nothing is kept for reuse.
// Main thread only.
class ObjectPoolManager : public MonoSingleton<ObjectPoolManager> {
 public:
  // A copy of the template at `prefabPath` under `parent` (null: the active scene's root), its
  // local position, rotation and scale those of the template; null when it does not load.
  static engine::GameObject* LoadPrefabAndInstantiate(const std::string& prefabPath,
                                                      engine::Transform* parent);
  // Destroys the object at the end of the frame; `isRecovery` has no effect.
  static void DestoryObj(engine::GameObject* obj, bool isRecovery);

  void Dispose() override {}
};

}  // namespace Orvo
