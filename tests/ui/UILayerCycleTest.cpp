// A thousand open/close cycles of a script-driven window, cached and not, animated (an opening
// cut short by the closing) and not, through the real script runtime: no script reference and
// no object is left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/object/ObjectDB.h"
#include "script/LuaMemory.h"
#include "script/LuaSuite.h"
#include "script/ScriptGame.h"
#include "ui/StandardUIRoot.h"
#include "ui/UIManager.h"

namespace {

TEST(UILayerCycle, AThousandCyclesLeaveNoReferenceAndNoObject) {
  orvo::test::ScriptGame game;
  engine::SceneDescription scene;
  scene.name = "LaunchScene";
  scene.roots.push_back(Orvo::StandardUIRoot());
  game.Player().Scenes().LoadDescriptionNow(scene);
  Orvo::UIManager::Instance();
  game.Start();
  game.Run(
      orvo::test::ReadFile(std::filesystem::path(ORVO_SOURCE_DIR) / "tests/ui/WindowCycle.lua"));
  // Plain cycles run whole within one call; animated ones need their 0.3 s closing slide.
  const struct {
    const char* call;
    int framesPerCycle;
  } kinds[] = {{"cycle(false, 'ui/plain.tpl', false)", 0},
               {"cycle(true, 'ui/cached.tpl', false)", 0},
               {"cycle(true, 'ui/animated.tpl', true)", 4}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.call);
    const auto settle = [&game] {
      game.Frames(4);
      game.Env().FullCollect();
      game.Frames(1);
    };
    game.Run(kind.call);
    settle();
    const size_t refs = game.Env().HeldReferenceCount();
    const size_t objects = engine::ObjectDB::Current()->Count();
    for (int i = 0; i < 1000; ++i) {
      game.Run(kind.call);
      game.Frames(kind.framesPerCycle > 0 ? kind.framesPerCycle : (i % 100 == 0 ? 1 : 0));
    }
    settle();
    EXPECT_EQ(game.Env().HeldReferenceCount(), refs);
    EXPECT_EQ(game.Env().DeadProxyCount(), 0u);
    EXPECT_EQ(engine::ObjectDB::Current()->Count(), objects);
  }
  EXPECT_TRUE(game.Console().Errors().empty());
  Orvo::LuaMemory::data.reset();
}

}  // namespace
