#include "engine/object/Object.h"

#include <stdexcept>

#include "engine/object/GameObject.h"
#include "engine/object/ObjectDB.h"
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

}  // namespace engine
