/*
 * Finds scene objects by walking a list in order; the field descriptions bind the list to the
 * names used in template data.
 */
#include "resources/GameObjectSet.h"

#include "core/Logger.h"

namespace Orvo {

engine::GameObject* GameObjectSet::getGameObject(std::string_view key) const {
  for (const ObjKey& entry : objs) {
    // A matching entry ends the search even when its reference is null, so later duplicates are
    // not consulted.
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

void GameObjectSet::ObjKey::DescribeFields(engine::Fields<ObjKey>& fields) {
  fields.Add("key", &ObjKey::key).Add("obj", &ObjKey::obj);
}

void GameObjectSet::DescribeFields(engine::Fields<GameObjectSet>& fields) {
  fields.Add("objs", &GameObjectSet::objs);
}

}  // namespace Orvo
