/*
 * Applies a level's authored placements and hands them to scripts. Awake moves the main camera
 * once, while SetPosInfo and SetEffects fill a script's table whenever they are called.
 * LevelEffects finds the component that SetEffects reads and keeps it for later calls.
 */
#include "scene/OVLevel.h"

#include <stdexcept>
#include <string>

#include "engine/content/FieldReader.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"

namespace Orvo {

namespace {

// Bounds-checked access whose error names the array. With 3 entries, ids 0 to 2 pass and 3 throws;
// the sign is tested first because a negative id would turn into a huge size_t.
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
  // Without a main camera the authored camera placement is simply not applied.
  if (camera == nullptr) return;
  camera->GetTransform()->SetPosition(cameraPos.pos);
  camera->GetTransform()->SetRotation(cameraPos.rotaion);
}

void OVLevel::SetPosInfo(const orvo::lua::LuaTable& table, int side, int id) {
  if (side != 1 && side != 2) return;
  const bool first = side == 1;
  // All three entries are looked up before the first Set, so an id missing from one array throws
  // with the table untouched.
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
  // A miss is not remembered: a level without effects searches its children again on each call.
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

// These strings are the keys used in the level data, so renaming one cuts off the placements
// already authored under it.
void OVLevel::DescribeFields(engine::Fields<OVLevel>& f) {
  f.Add("cameraPos", &OVLevel::cameraPos);
  f.Add("side1BirthPos", &OVLevel::side1BirthPos);
  f.Add("side1TargetPos", &OVLevel::side1TargetPos);
  f.Add("side1BattlePos", &OVLevel::side1BattlePos);
  f.Add("side2BirthPos", &OVLevel::side2BirthPos);
  f.Add("side2TargetPos", &OVLevel::side2TargetPos);
  f.Add("side2BattlePos", &OVLevel::side2BattlePos);
}

}  // namespace Orvo
