#pragma once
#include <map>
#include <string>
#include <string_view>

#include "engine/content/Asset.h"
#include "engine/content/Sprite.h"
#include "engine/object/Behaviour.h"

namespace Orvo {

// Caches sprites by sprite path. A cached entry may be null (a sprite that was not found is not
// looked up again); cached sprites stay loaded as long as the set lives. Main thread only.
class SpriteSet : public engine::Behaviour {
 public:
  engine::Sprite* getSprite(const std::string& name) { return getSprite(name, true); }
  // The cached entry of `name`, else ResourceManager::LoadSprite(name), stored when isCache.
  engine::Sprite* getSprite(const std::string& name, bool isCache);

  const std::map<std::string, engine::AssetRef<engine::Sprite>, std::less<>>& IconDic() const {
    return iconDic;
  }

 private:
  std::map<std::string, engine::AssetRef<engine::Sprite>, std::less<>> iconDic;
};

}  // namespace Orvo
