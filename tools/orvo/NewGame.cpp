/*
 * Creates a starter game in a new or empty folder. RunNewCommand checks the target, derives the
 * game's name from it and lets WriteStarter write the script, templates, logo and text files; a
 * failure there throws and everything written is removed. Where the bundle builder is compiled in,
 * the bundles are built straight afterwards. The script, the templates and the path constants
 * refer to each other by plain strings, so a rename must be made in all of them.
 */
#include "orvo/NewGame.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/render/Snapshot.h"

#ifdef ORVO_HAS_PACK
#include "pack/PackCommand.h"
#endif

namespace orvo::host {
namespace {

namespace fs = std::filesystem;

// The file list mirrors what WriteStarter writes and has to change with it.
const char* kUsage = R"(Usage: orvo new <folder>

Writes a starter game into <folder> (made if missing; an existing folder must be empty):
  Assets/Lua/main.lua              the first chunk: opens the two windows, animates the logo
  Assets/OVAssets/UI/Home.tpl      the first screen, a window: the logo sprite, a title, a button
  Assets/OVAssets/UI/Hello.tpl     a note window over a dimmed block that closes it when tapped
  Assets/OVAssets/UI/logo.png      the logo sprite
  .gitignore                       keeps the writable folder files/ and built bundles out of git
  README.md                        how to run, test and pack it
and builds its bundles (orvo pack), so that it runs at once: orvo run <folder>
)";

// A Lua string literal holding `text` exactly.
std::string LuaQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    // An unescaped quote would end the literal early, and a lone backslash would start an escape:
    // the name a"b is written as "a\"b".
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      // A raw line break is not allowed inside a quoted Lua string.
      quoted += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      quoted += "\\" + std::to_string(static_cast<unsigned char>(c));
    } else {
      // Bytes from 0x80 up, as in UTF-8 names, arrive here unchanged because the test above
      // compares them as unsigned.
      quoted += c;
    }
  }
  return quoted + "\"";
}

// Joins fixed script text around the name, which is quoted for GAME_NAME so that the code can use
// it as a string. The widget keys title, logo and open must match the UIBind entries of the Home
// template. In openHello the script clears hello before the closing animation and keeps the layer
// in closing, because the callback runs later and still needs it.
std::string MainLua(const std::string& name) {
  return "-- The first chunk of " + name + R"(: the boot runs `require 'main'` once every manager
-- exists. Windows are templates (Assets/OVAssets/UI/*.tpl) whose root carries a UILayer; the UI
-- manager places them under the built-in UI root by their layer type.
local GAME_NAME = )" +
         LuaQuoted(name) +
         R"(
local UIManager, UILayer = Orvo.UIManager, Orvo.UILayer
local UI = "Assets/OVAssets/UI/"

-- Opens a window from its template, or from the cache where a closed one waits, and animates it
-- open (with its block, if its template asks for one).
local function open(name, onEvent)
  local go = UIManager.LoadPrefabAndInstantiate(UI .. name .. ".tpl")
  if go == nil then return nil end
  local layer = go:GetComponent("UILayer")
  if onEvent then layer:RegisterEvent(onEvent) end
  layer:SetParentUIRoot()
  layer:TweenShowWithBlock(nil)
  return layer
end

-- The note: a tap on its dimmed block asks it to close; it is cached, so "Say hello" shows the
-- same window again.
local hello
local function openHello()
  if hello then return end
  hello = open("Hello", function(code)
    if code == UILayer.LayerEventCode.Close then
      local closing = hello
      hello = nil
      closing:TweenCloseWithBlock(function() closing:CloseSelf(UI .. "Hello.tpl") end)
    end
  end)
end

local logo
local home = open("Home")
if home == nil then
  -- Templates load from bundles: `orvo pack .` builds them (`orvo new` already did once).
  print("no bundles (a --loose run?): `orvo pack .` builds them, and the windows show")
else
  home:GetWidget("title", "Text").text = "Hello from " .. GAME_NAME
  logo = home:GetWidget("logo", "RectTransform")
  home:GetWidget("open", "UIClickListener"):RegisterEvent(openHello)
  openHello()
end

local time = 0
function Update(dt, unscaledDt)
  time = time + dt
  if logo then
    local scale = 1 + 0.06 * math.sin(time * 3)
    logo.localScale = Vector3(scale, scale, 1)
  end
end
function LateUpdate() end
function FixedUpdate(step) end
-- From here on the framework calls the three globals above.
Orvo.ForLua.startLuaLooper()

print(GAME_NAME .. " is running")
)";
}

// The first screen, a full-screen window of the Normal layer: a backdrop, the logo sprite, the
// title and a button.
const char* kHomeTemplate = R"({
  "format": 1,
  "objects": [
    {"name": "Home",
     "transform": {"rect": {"sizeDelta": [720, 1280]}},
     "components": [
       {"type": "Canvas"},
       {"type": "GraphicRaycaster"},
       {"type": "Image", "fields": {"color": [0.09, 0.11, 0.17, 1]}},
       {"type": "UIBind", "fields": {"widgets": [
         {"key": "title", "widget": {"$ref": "Title", "component": "Text"}},
         {"key": "logo", "widget": {"$ref": "Logo", "component": "RectTransform"}},
         {"key": "open", "widget": {"$ref": "Open", "component": "UIClickListener"}}]}},
       {"type": "UILayer", "fields": {"layerType": 0, "layerTween": 0, "blockType": 0}}
     ],
     "children": [
       {"name": "Logo",
        "transform": {"rect": {"anchoredPosition": [0, 260], "sizeDelta": [256, 256]}},
        "components": [{"type": "Image", "fields": {
          "sprite": {"$asset": "Assets/OVAssets/UI/logo.png", "type": "Sprite"}}}]},
       {"name": "Title",
        "transform": {"rect": {"anchoredPosition": [0, 40], "sizeDelta": [680, 120]}},
        "components": [{"type": "Text", "fields": {"text": "Hello", "fontSize": 52,
                                                   "alignment": 4, "color": [1, 1, 1, 1]}}]},
       {"name": "Open",
        "transform": {"rect": {"anchoredPosition": [0, -420], "sizeDelta": [360, 100]}},
        "components": [{"type": "Image", "fields": {"color": [0.26, 0.55, 0.96, 1]}},
                       {"type": "UIClickListener"}],
        "children": [
          {"name": "Label",
           "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
           "components": [{"type": "Text", "fields": {"text": "Say hello", "fontSize": 36,
                                                      "alignment": 4, "color": [1, 1, 1, 1],
                                                      "raycastTarget": false}}]}
        ]}
     ]}
  ]
}
)";

// A note window of the Top layer: it grows in over a dimmed block, which closes it when tapped,
// and is kept in the window cache when closed.
const char* kHelloTemplate = R"({
  "format": 1,
  "objects": [
    {"name": "Hello",
     "transform": {"rect": {"sizeDelta": [720, 1280]}},
     "components": [
       {"type": "Canvas"},
       {"type": "GraphicRaycaster"},
       {"type": "UIBind", "fields": {"widgets": [
         {"key": "note", "widget": {"$ref": "Panel/Note", "component": "Text"}}]}},
       {"type": "UILayer", "fields": {"layerType": 1, "layerTween": 1, "blockType": 7,
                                      "closeTween": 0, "isCache": true}}
     ],
     "children": [
       {"name": "Panel",
        "transform": {"rect": {"anchoredPosition": [0, -120], "sizeDelta": [560, 240]}},
        "components": [{"type": "Image", "fields": {"color": [0.20, 0.33, 0.58, 1]}}],
        "children": [
          {"name": "Note",
           "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                                  "sizeDelta": [-40, -40]}},
           "components": [{"type": "Text", "fields": {
             "text": "A window from Assets/OVAssets/UI/Hello.tpl. Tap outside it to close it.",
             "fontSize": 30, "alignment": 4, "color": [1, 1, 1, 1]}}]}
        ]}
     ]}
  ]
}
)";

// The leading slashes tie both patterns to the game folder's root, so a folder named files deeper
// in the assets is still tracked. The two paths are the ones that SettingsFor and RunGame use for
// writable data and built bundles.
const char* kGitIgnore =
    R"(# The writable folder (logs, saved settings, downloads) and the bundles `orvo pack` builds.
/files/
/Assets/StreamingAssets/android/
)";

// The name becomes the heading; the remaining text is the same for each game.
std::string Readme(const std::string& name) {
  return "# " + name + R"(

A Lua-scripted game for Orvo.

```sh
orvo run .                                   # in a window
orvo run . --headless --frames 60 --fixed-dt 0.033 --snapshot shot.png   # a picture, no window
orvo pack .                                  # build the bundles again after a change
orvo run . --loose                           # run the scripts from their files instead
```

- `Assets/Lua/main.lua`: the first chunk; other modules go beside it (`require "Game.hud"`
  loads `Assets/Lua/Game/hud.lua`).
- `Assets/OVAssets/UI/Home.tpl` and `Hello.tpl`: the windows (templates, JSON) that `main.lua`
  opens through the UI manager: the first screen with the logo sprite
  `Assets/OVAssets/UI/logo.png`, and a note over a dimmed block that closes it when tapped.
  Templates load from the bundles, so run `orvo pack .` after changing assets; `orvo run .
  --loose` runs the scripts from their files (without the windows).
- `files/`: the game's writable folder (its log files, saved settings); not kept in git.
)";
}

// The logo: a warm disc with a light ring, on transparency.
engine::Snapshot Logo() {
  constexpr int kSize = 128;
  engine::Snapshot logo;
  logo.width = logo.height = kSize;
  // Four bytes per pixel, row by row: 128 * 128 * 4 = 65536 bytes.
  logo.rgba.resize(size_t{kSize} * kSize * 4);
  // The centre is 63.5, halfway between the two middle pixels, which keeps the picture symmetric.
  const float c = (kSize - 1) / 2.0f;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Distance from the centre as a share of the radius: about 0 in the middle, about 1 halfway
      // along an edge and about 1.41 in a corner.
      const float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c) / c;
      // Strength of the ring: 1 at d = 0.82, falling to 0 at a distance of 0.05 to either side,
      // which is about 3 pixels (0.05 * 63.5).
      const float ring = std::clamp(1 - std::abs(d - 0.82f) * 20, 0.0f, 1.0f);
      // The colour darkens outwards, green most: 0.76 in the middle and 0.38 at the rim. Even at a
      // corner's 1.41 the three values stay between 0 and 1, so the conversion to bytes needs no
      // clamp.
      const float r = 0.98f - 0.05f * d, g = 0.76f - 0.38f * d, b = 0.26f - 0.06f * d;
      uint8_t* p =
          &logo.rgba[(size_t{static_cast<size_t>(y)} * kSize + static_cast<size_t>(x)) * 4];
      // Blends each channel towards white by the ring's strength: with ring at 1, r + (1 - r) is 1
      // and the byte is 255; with ring at 0 the base colour stays.
      p[0] = static_cast<uint8_t>(255 * (r + (1 - r) * ring));
      p[1] = static_cast<uint8_t>(255 * (g + (1 - g) * ring));
      p[2] = static_cast<uint8_t>(255 * (b + (1 - b) * ring));
      // (1 - d) * c is the distance to the rim in pixels, so halving it fades the edge over two
      // pixels: one pixel inside gives about 127. Outside the disc it is negative and clamps to 0.
      p[3] = static_cast<uint8_t>(255 * std::clamp((1 - d) * c / 2, 0.0f, 1.0f));
    }
  }
  return logo;
}

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  // Binary mode keeps line endings as \n on each platform.
  std::ofstream stream(file, std::ios::binary);
  stream << text;
  // Closed before the check because buffered text may reach the disk only now; a full disk would
  // otherwise go unnoticed.
  stream.close();
  if (!stream) throw std::runtime_error("cannot write " + file.string());
}

void WriteStarter(const fs::path& folder, const std::string& name) {
  Write(folder / "Assets/Lua/main.lua", MainLua(name));
  Write(folder / "Assets/OVAssets/UI/Home.tpl", kHomeTemplate);
  Write(folder / "Assets/OVAssets/UI/Hello.tpl", kHelloTemplate);
  // Comes after the templates, whose writes have already created the UI folder.
  Logo().WritePng((folder / "Assets/OVAssets/UI/logo.png").string());
  Write(folder / ".gitignore", kGitIgnore);
  Write(folder / "README.md", Readme(name));
}

}  // namespace

int RunNewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage;
    return 0;
  }
  // A leading dash is refused, so that a mistyped option does not become a folder name.
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    err << "orvo: new takes one folder (try 'orvo new --help')\n";
    return 2;
  }
  const fs::path folder = fs::absolute(args[0]);
  std::error_code ec;
  // Must be read before anything is created: the cleanup below uses it to decide whether the
  // folder itself may be removed.
  const bool existed = fs::exists(folder, ec);
  // is_empty is asked only once the path is known to be a folder, since for a regular file it
  // would report whether the file has no content.
  if (existed && (!fs::is_directory(folder, ec) || !fs::is_empty(folder, ec))) {
    err << "orvo: " << folder.string()
        << (fs::is_directory(folder, ec) ? " is not empty" : " is not a folder")
        << "; 'orvo new' writes a starter game only into a new or empty folder\n";
    return 2;
  }
  std::string name = folder.filename().string();
  // A trailing slash leaves the last component empty, and "." leaves it as a dot. In both cases
  // the parent path ends in the real name: "/home/games/demo/" and "/home/games/demo/." both give
  // demo.
  if (name.empty() || name == ".") name = folder.parent_path().filename().string();
  try {
    fs::create_directories(folder);
    WriteStarter(folder, name);
  } catch (const std::exception& e) {
    err << "orvo: cannot write the starter game into " << folder.string() << ": " << e.what()
        << "\n";
    // What was written goes again: the folder is as it was (empty, or not there).
    if (existed) {
      // Removes the entries but keeps the folder, which was there before. It was empty then, so
      // what is found now came from this command.
      for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        fs::remove_all(entry.path(), ec);
    } else {
      fs::remove_all(folder, ec);
    }
    return 2;
  }
#ifdef ORVO_HAS_PACK
  // Built at once, so that the first run shows the template window too.
  std::ostringstream packed, packErrors;
  // The builder's output is collected instead of shown: its errors are printed only on failure,
  // and its normal messages are dropped. A failed build returns 1 and leaves the starter files in
  // place, so that `orvo pack` can be run on them again.
  if (orvo::pack::RunPackCommand({folder.string()}, packed, packErrors) != 0) {
    err << packErrors.str() << "orvo: wrote the starter game into " << folder.string()
        << ", but could not build its bundles\n";
    return 1;
  }
#endif
  // The hints repeat the folder as it was typed, so they work from the current directory.
  out << "orvo: wrote the starter game " << name << " into " << folder.string() << "\n"
      << "  run it:  orvo run " << args[0] << "\n"
      << "  pack it: orvo pack " << args[0] << "\n";
  return 0;
}

}  // namespace orvo::host
