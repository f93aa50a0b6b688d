#pragma once
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "lua/LuaRef.h"
#include "scene/OVLevelEffects.h"

namespace engine {
class FieldReader;
}

namespace Orvo {

// A placement authored in a level: world position and world rotation (the field is spelled
// `rotaion`, as levels and scripts know it).
struct LevelPos {
  engine::Vector3 pos;
  engine::Quaternion rotaion;

  static void DescribeFields(engine::Fields<LevelPos>& f) {
    f.Add("pos", &LevelPos::pos);
    f.Add("rotaion", &LevelPos::rotaion);
  }
};

// The placements of a battle level: where the main camera stands (applied when the level is
// created) and the spawn, target and battle placements of both sides, copied into script tables
// on request, with the level's named effect objects. Main thread.
class OVLevel : public engine::Behaviour {
 public:
  LevelPos cameraPos;
  std::vector<LevelPos> side1BirthPos;
  std::vector<LevelPos> side1TargetPos;
  std::vector<LevelPos> side1BattlePos;
  std::vector<LevelPos> side2BirthPos;
  std::vector<LevelPos> side2TargetPos;
  std::vector<LevelPos> side2BattlePos;

  // For side 1 or 2 (others: nothing), sets "birthPos", "birthRot", "targetPos", "targetRot",
  // "battlePos", "battleRot" of `table` from entry `id` (0-based) of the side's three arrays.
  // Throws std::out_of_range, before setting anything, when `id` is outside any of them.
  void SetPosInfo(const orvo::lua::LuaTable& table, int side, int id);
  // The first OVLevelEffects on the level's object or its active descendants, kept once found.
  OVLevelEffects* LevelEffects();
  // Sets the field of `table` named after each effect object to it (the last of equal names
  // wins); without level effects, nothing.
  void SetEffects(const orvo::lua::LuaTable& table);

  // "cameraPos": {"pos": [x, y, z], "rotaion": [x, y, z, w]}, the six arrays of the same form.
  static void DescribeFields(engine::Fields<OVLevel>& f);

 protected:
  void Awake() override;

 private:
  engine::Ref<OVLevelEffects> _levelEffects;
};

}  // namespace Orvo
