#include "engine/object/Object.h"

#include <stdexcept>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/ObjectDB.h"
#include "engine/object/Ref.h"
#include "engine/player/Player.h"

namespace engine {

void Object::Destroy(Object* object) {
  if (object == nullptr || object->destroyRequested_ || object->tornDown_) return;
  if (dynamic_cast<Transform*>(object) != nullptr) {
    throw std::invalid_argument("a transform is destroyed with its object, not on its own");
  }
  object->destroyRequested_ = true;
  if (Player* player = Player::Current()) {
    player->QueueDestroy(*object);
  } else {
    DestroyImmediate(object);
  }
}

void Object::DestroyImmediate(Object* object) {
  if (object == nullptr || object->tornDown_) return;
  if (dynamic_cast<Transform*>(object) != nullptr) {
    throw std::invalid_argument("a transform is destroyed with its object, not on its own");
  }
  object->destroyRequested_ = true;
  object->tornDown_ = true;
  object->Teardown();
  ObjectDB::Current()->Free(object);
}

void Object::DestroyImmediateAll(std::span<Object* const> objects) {
  // Handles: a hook may destroy one of the others outright.
  const std::vector<Ref<Object>> refs(objects.begin(), objects.end());
  std::vector<GameObject::Dying> dying;
  dying.reserve(refs.size());
  for (const Ref<Object>& ref : refs) {
    Object* object = ref.Get();
    if (object == nullptr || object->tornDown_) continue;
    auto* gameObject = dynamic_cast<GameObject*>(object);
    if (gameObject == nullptr) {
      DestroyImmediate(object);
      continue;
    }
    object->destroyRequested_ = true;
    object->tornDown_ = true;
    dying.push_back(gameObject->RunTeardownHooks());
  }
  GameObject::FreeAll(dying);
}

}  // namespace engine
