/*
 * Turns a scene's root transforms into their game objects, keeping order.
 */
#include "engine/scene/Scene.h"

#include "engine/object/GameObject.h"

namespace engine {

// Returns a new list, which later root changes leave as it is.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
  std::vector<GameObject*> out;
  out.reserve(roots_.size());
  for (Transform* t : roots_)
    out.push_back(t->GetGameObject());
  return out;
}

}  // namespace engine
