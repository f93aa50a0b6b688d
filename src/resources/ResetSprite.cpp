/*
 * On waking, finds the shared sprite set by its place in the scene, asks it for the authored path
 * and puts the result on the image beside it.
 */
#include "resources/ResetSprite.h"

#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/ui/Image.h"
#include "resources/SpriteSet.h"

namespace Orvo {

SpriteSet* ResetSprite::UISpriteSet() {
  engine::GameObject* root = engine::GameObject::Find("Orvo");
  engine::Transform* set = root ? root->GetTransform()->Find("UIManager/Set") : nullptr;
  return set ? set->GetGameObject()->GetComponent<SpriteSet>() : nullptr;
}

void ResetSprite::DescribeFields(engine::Fields<ResetSprite>& fields) {
  fields.Add("spritePath", &ResetSprite::spritePath);
}

void ResetSprite::Awake() {
  SpriteSet* set = UISpriteSet();
  auto* image = GetGameObject()->GetComponent<engine::Image>();
  // Without a set or an image, no sprite is requested and the image stays as it was.
  if (set == nullptr || image == nullptr) return;
  image->SetSprite(set->getSprite(spritePath, true));
}

}  // namespace Orvo
