#include "scene/OVLevel.h"

#include <stdexcept>
#include <string>

#include "engine/content/FieldReader.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"

namespace Orvo {

namespace {

LevelPos ReadPos(const engine::FieldReader& record) {
  const engine::Vector4 r = record.Vector4Value("rotaion", {0, 0, 0, 1});
  return {record.Vector3Value("pos"), engine::Quaternion{r.x, r.y, r.z, r.w}};
}

std::vector<LevelPos> ReadPositions(const engine::FieldReader& fields, const char* key) {
  std::vector<LevelPos> positions;
  for (size_t i = 0; i < fields.Count(key); ++i)
    positions.push_back(ReadPos(fields.Element(key, i)));
  return positions;
}

const LevelPos& Entry(const std::vector<LevelPos>& list, const char* name, int id) {
  if (id < 0 || static_cast<size_t>(id) >= list.size()) {
    throw std::out_of_range("OVLevel.SetPosInfo: index " + std::to_string(id) + " is outside " +
                            name + " (length " + std::to_string(list.size()) + ")");
  }
  return list[static_cast<size_t>(id)];
}

}  // namespace

void OVLevel::Awake() {
  engine::Camera* camera = engine::Camera::Main();
  if (camera == nullptr) return;
  camera->GetTransform()->SetPosition(cameraPos.pos);
  camera->GetTransform()->SetRotation(cameraPos.rotaion);
}

void OVLevel::SetPosInfo(const orvo::lua::LuaTable& table, int side, int id) {
  if (side != 1 && side != 2) return;
  const bool first = side == 1;
  const LevelPos& birth =
      Entry(first ? side1BirthPos : side2BirthPos, first ? "side1BirthPos" : "side2BirthPos", id);
  const LevelPos& target = Entry(first ? side1TargetPos : side2TargetPos,
                                 first ? "side1TargetPos" : "side2TargetPos", id);
  const LevelPos& battle = Entry(first ? side1BattlePos : side2BattlePos,
                                 first ? "side1BattlePos" : "side2BattlePos", id);
  table.Set("birthPos", birth.pos);
  table.Set("birthRot", birth.rotaion);
  table.Set("targetPos", target.pos);
  table.Set("targetRot", target.rotaion);
  table.Set("battlePos", battle.pos);
  table.Set("battleRot", battle.rotaion);
}

OVLevelEffects* OVLevel::LevelEffects() {
  if (_levelEffects.IsNull()) {
    _levelEffects = GetGameObject()->GetComponentInChildren<OVLevelEffects>(false);
  }
  return _levelEffects.Get();
}

void OVLevel::SetEffects(const orvo::lua::LuaTable& table) {
  OVLevelEffects* level = LevelEffects();
  if (level == nullptr) return;
  for (const engine::Ref<engine::GameObject>& ref : level->effects) {
    // An authored entry left empty, or an effect destroyed since, has no name to set.
    if (engine::GameObject* effect = ref.Get()) table.Set(effect->Name(), effect);
  }
}

void OVLevel::LoadFields(OVLevel& level, const engine::FieldReader& fields) {
  if (fields.Has("cameraPos")) level.cameraPos = ReadPos(fields.Child("cameraPos"));
  level.side1BirthPos = ReadPositions(fields, "side1BirthPos");
  level.side1TargetPos = ReadPositions(fields, "side1TargetPos");
  level.side1BattlePos = ReadPositions(fields, "side1BattlePos");
  level.side2BirthPos = ReadPositions(fields, "side2BirthPos");
  level.side2TargetPos = ReadPositions(fields, "side2TargetPos");
  level.side2BattlePos = ReadPositions(fields, "side2BattlePos");
}

}  // namespace Orvo
