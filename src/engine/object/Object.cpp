/*
 * Routes destroy requests: Destroy queues on the current Player or, without one, falls through to
 * the immediate path, where scene objects go to TeardownBatch and others are torn down and freed
 * here.
 */
#include "engine/object/Object.h"

#include <stdexcept>

#include "engine/object/ObjectDB.h"
#include "engine/object/TeardownBatch.h"
#include "engine/player/Player.h"

namespace engine {
namespace {

void RejectTransform(const Object& object) {
  if (object.IsTransform()) {
    throw std::invalid_argument("a transform is destroyed with its object, not on its own");
  }
}

}  // namespace

void Object::Destroy(Object* object) {
  if (object == nullptr || object->destroyRequested_ || object->tornDown_) return;
  RejectTransform(*object);
  object->destroyRequested_ = true;
  if (Player* player = Player::Current()) {
    player->QueueDestroy(*object);
  } else {
    DestroyImmediate(object);
  }
}

void Object::DestroyImmediate(Object* object) {
  if (object == nullptr || object->tornDown_) return;
  RejectTransform(*object);
  if (object->IsGameObject()) {
    TeardownBatch::Run(std::span<Object* const>(&object, 1));
    return;
  }
  // Both flags go up before Teardown runs, so a destroy of this object from its own hooks returns
  // early instead of freeing it twice.
  object->destroyRequested_ = true;
  object->tornDown_ = true;
  object->Teardown();
  ObjectDB::Current()->Free(object);
}

void Object::DestroyImmediateAll(std::span<Object* const> objects) {
  TeardownBatch::Run(objects);
}

}  // namespace engine
