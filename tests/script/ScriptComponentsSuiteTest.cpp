// Script-driven components and UISet as a game's scripts see them, through the host program:
// packed by `orvo pack` and run from its bundles, and in loose-file mode.
#include <gtest/gtest.h>

#include "script/LuaSuite.h"

namespace {

// The suite's game: the window class and a window template naming its widgets.
class ScriptComponentsGame : public orvo::test::SuiteGame {
 public:
  ScriptComponentsGame() : SuiteGame("ScriptComponents") {
    Folder().Write("Assets/Lua/Game/ui/Window.lua", R"(
local Window = {}
Window.__index = Window
for _, name in ipairs({'initUI', 'awake', 'onenable', 'start', 'ondisable', 'ondestroy'}) do
  Window[name] = function(self) events[#events + 1] = name .. self.n end
end
return Window
)");
    Folder().Write("Assets/OVAssets/UI/Window.tpl", R"({"objects": [{"name": "Win",
      "components": [
        {"type": "UIBind", "fields": {"widgets": [
          {"key": "ok", "info": "confirm", "widget": {"$ref": "Ok"}},
          {"key": "title", "widget": {"$ref": "Title", "component": "Transform"}},
          {"key": "dup", "info": "first", "widget": {"$ref": "Ok"}},
          {"key": "dup", "info": "last", "widget": {"$ref": "Title", "component": "Transform"}},
          {"key": "gameObject", "info": "shadowed", "widget": {"$ref": "Ok"}},
          {"key": "transform", "widget": {"$ref": "Title"}}]}},
        {"type": "UISet"},
        {"type": "LuaMonoBehaviour", "fields": {"luaPath": "Game.ui.Window", "info": "templated"}}],
      "children": [{"name": "Ok"}, {"name": "Title"}]}]})");
  }
};

TEST(ScriptComponentsSuite, FromBundles) {
  ScriptComponentsGame game;
  ASSERT_EQ(game.Pack().code, 0);
  orvo::test::ExpectPassed(game.RunWith("--fixed-dt 0.1 --frames 2000"));
}

TEST(ScriptComponentsSuite, InLooseFileMode) {
  orvo::test::ExpectPassed(ScriptComponentsGame().RunWith("--loose --fixed-dt 0.1 --frames 2000"));
}

}  // namespace
