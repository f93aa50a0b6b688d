/*
 * Supplies a cell by popping pooled references until one still resolves, and instantiates the
 * template only once the pool is empty.
 */
#include "ui/CellPool.h"

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/player/Player.h"
#include "engine/scene/SceneSystem.h"

namespace Orvo {

engine::RectTransform* TakeCellFrom(CellPool& pool, engine::RectTransform* original,
                                    engine::RectTransform* parent,
                                    std::string (*name)(const void* context), const void* context) {
  while (!pool.Empty()) {
    // Dead references have already been popped by this test, so they leave the pool for good.
    if (engine::RectTransform* cell = pool.PopFront().Get()) return cell;
  }
  if (original == nullptr) return nullptr;
  engine::GameObject* copy =
      engine::Player::Current()->Scenes().Instantiate(*original->GetGameObject(), parent, true);
  copy->SetName(name(context));
  return copy->GetRectTransform();
}

}  // namespace Orvo
