#include "resources/GameObjectSet.h"

#include "core/Logger.h"
#include "engine/content/FieldReader.h"

namespace Orvo {

engine::GameObject* GameObjectSet::getGameObject(std::string_view key) const {
  for (const ObjKey& entry : objs) {
    if (entry.key == key) return entry.obj.Get();
  }
  return nullptr;
}

void GameObjectSet::printAllKeys() const {
  std::string line;
  for (const ObjKey& entry : objs)
    line += entry.key + ",";
  Logger::Log(line);
}

void GameObjectSet::LoadFields(GameObjectSet& set, const engine::FieldReader& fields) {
  set.objs.clear();
  const size_t count = fields.Count("objs");
  for (size_t i = 0; i < count; ++i) {
    const engine::FieldReader entry = fields.Element("objs", i);
    set.objs.push_back({entry.String("key"), entry.Object("obj")});
  }
}

}  // namespace Orvo
