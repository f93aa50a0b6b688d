/*
 * Answers from the map first, so a stored entry, even a null one, settles later calls whatever
 * their isCache says.
 */
#include "resources/SpriteSet.h"

#include "resources/ResourceManager.h"

namespace Orvo {

engine::Sprite* SpriteSet::getSprite(const std::string& name, bool isCache) {
  if (const auto it = iconDic.find(name); it != iconDic.end()) return it->second.Get();
  engine::Sprite* sprite = ResourceManager::LoadSprite(name);
  if (isCache) iconDic.emplace(name, engine::AssetRef<engine::Sprite>(sprite));
  return sprite;
}

}  // namespace Orvo
