// Windows as a game's scripts see them, through the host program: the suite's templates are
// packed by `orvo pack` and the windows opened from their bundles.
#include <gtest/gtest.h>

#include <string>

#include "script/LuaSuite.h"

namespace {

// A window template: canvas, raycaster, widgets, the layer's authored fields and a script.
std::string Window(const std::string& name, const std::string& layer,
                   const std::string& children = "") {
  // The arguments are pasted in as they stand: layer must be a whole JSON object, and children,
  // which lands in the array right after the Panel object, must be empty or begin with a comma.
  // The name is used twice, for the object and for the script's info.
  return R"({"objects": [{"name": ")" + name +
         R"(", "transform": {"rect": {"sizeDelta": [600, 700]}},
    "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"},
      {"type": "UIBind", "fields": {"widgets": [{"key": "panel", "widget": {"$ref": "Panel"}}]}},
      {"type": "UILayer", "fields": )" +
         layer + R"(},
      {"type": "LuaMonoBehaviour", "fields": {"luaPath": "Game.ui.Window", "info": ")" +
         name +
         R"("}}],
    "children": [{"name": "Panel", "transform": {"rect": {"sizeDelta": [600, 700]}},
                  "components": [{"type": "Image", "fields": {"color": [0.2, 0.5, 0.8, 1]}}]})" +
         children + "]}]}";
}

// Building the object writes the script and the four templates into the game's folder, so it must
// come before Pack.
class UILayersGame : public orvo::test::SuiteGame {
 public:
  UILayersGame() : SuiteGame("UILayers") {
    // The handler appends to a global trace that this module does not create, so that table must
    // exist before a window is destroyed.
    Folder().Write("Assets/Lua/Game/ui/Window.lua", R"(
local Window = {}
Window.__index = Window
function Window:ondestroy() trace[#trace + 1] = 'ondestroy:' .. self.__infos.__mono end
return Window
)");
    const std::string prefabs = "Assets/OVAssets/UI/Prefabs/";
    // The templates take layerType 0, 1 and 2 in turn, and Plain leaves the field out. Dialog
    // alone sets a block type, a closing tween and caching.
    Folder().Write(prefabs + "Dialog.tpl",
                   Window("Dialog", R"({"layerType": 0, "layerTween": 2, "blockType": 7,
                                       "closeTween": 2, "isCache": true})"));
    Folder().Write(prefabs + "Inner.tpl", Window("Inner", R"({"layerType": 1, "layerTween": 1})"));
    Folder().Write(prefabs + "Toast.tpl", Window("Toast", R"({"layerType": 2, "layerTween": 0})"));
    Folder().Write(prefabs + "Plain.tpl",
                   Window("Plain", R"({"layerTween": 0})",
                          R"(, {"name": "Fx", "components": [{"type": "OVEffect"}]})"));
  }
};

TEST(UILayersSuite, WindowsFromBundles) {
  // Packing must succeed first because the windows are opened from the bundles. 3000 frames of 0.1
  // s allow up to 300 s of game time.
  UILayersGame game;
  const auto pack = game.Pack();
  ASSERT_EQ(pack.code, 0) << pack.output;
  orvo::test::ExpectPassed(game.RunWith("--fixed-dt 0.1 --frames 3000"));
}

}  // namespace
