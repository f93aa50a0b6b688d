// A thousand open/close cycles of a script-driven window, cached and not, through the real
// script runtime: no script reference and no object is left behind.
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
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "not cached");
    game.Run(std::string("cycle(") + (cached ? "true" : "false") + ", 'ui/win.tpl')");
    game.Frames(2);
    game.Env().FullCollect();
    game.Frames(1);
    const size_t refs = game.Env().HeldReferenceCount();
    const size_t objects = engine::ObjectDB::Current()->Count();
    for (int i = 0; i < 1000; ++i) {
      game.Run(std::string("cycle(") + (cached ? "true" : "false") + ", 'ui/win.tpl')");
      if (i % 100 == 0) game.Frames(1);
    }
    game.Frames(2);
    game.Env().FullCollect();
    game.Frames(1);
    EXPECT_EQ(game.Env().HeldReferenceCount(), refs);
    EXPECT_EQ(game.Env().DeadProxyCount(), 0u);
    EXPECT_EQ(engine::ObjectDB::Current()->Count(), objects);
  }
  EXPECT_TRUE(game.Console().Errors().empty());
  Orvo::LuaMemory::data.reset();
}

}  // namespace
