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

const char* kUsage = R"(Usage: orvo new <folder>

Writes a starter game into <folder> (made if missing; an existing folder must be empty):
  Assets/Lua/main.lua              the first chunk: names and animates the first screen
  Assets/Scenes/LaunchScene.scene  the first screen: the logo sprite and a title
  Assets/OVAssets/UI/Hello.tpl     a window the scripts open (templates load from bundles)
  Assets/OVAssets/UI/logo.png      the logo sprite
  .gitignore                       keeps the writable folder files/ and built bundles out of git
  README.md                        how to run, test and pack it
and builds its bundles (orvo pack), so that it runs at once: orvo run <folder>
)";

// A Lua string literal holding `text` exactly.
std::string LuaQuoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      quoted += "\\" + std::to_string(static_cast<unsigned char>(c));
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string MainLua(const std::string& name) {
  return "-- The first chunk of " + name + R"(: the boot runs `require 'main'` once every manager
-- exists, in the launch scene (Assets/Scenes/LaunchScene.scene: the logo and the title).
local GAME_NAME = )" +
         LuaQuoted(name) +
         R"(

local title = Engine.GameObject.Find("Title"):GetComponent("Text")
title.text = "Hello from " .. GAME_NAME
local logo = Engine.GameObject.Find("Logo").transform

-- Templates load from bundles (`orvo pack`): the note window is Assets/OVAssets/UI/Hello.tpl.
if Orvo.ConfigManager.IsUseAssetBundle then
  local note = Orvo.SceneManager.Instance:LoadPrefabAndInstantiate("Assets/OVAssets/UI/Hello.tpl")
  note.transform:SetParent(Engine.GameObject.Find("Screen").transform, false)
else
  print("loose files: `orvo pack` builds the bundles, and the template window shows")
end

local time = 0
function Update(dt, unscaledDt)
  time = time + dt
  local scale = 1 + 0.06 * math.sin(time * 3)
  logo.localScale = Vector3(scale, scale, 1)
end
function LateUpdate() end
function FixedUpdate(step) end
-- From here on the framework calls the three globals above.
Orvo.ForLua.startLuaLooper()

print(GAME_NAME .. " is running")
)";
}

// The launch scene: the boot component, and a canvas scaled from the design resolution with a
// backdrop, the logo sprite and the title.
const char* kLaunchScene = R"({
  "format": 1,
  "objects": [
    {"name": "Main", "components": [{"type": "Main"}]},
    {"name": "Screen",
     "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
     "components": [
       {"type": "Canvas"},
       {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [720, 1280],
                                           "matchWidthOrHeight": 0.5}}
     ],
     "children": [
       {"name": "Backdrop",
        "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
        "components": [{"type": "Image", "fields": {"color": [0.09, 0.11, 0.17, 1]}}]},
       {"name": "Logo",
        "transform": {"rect": {"anchoredPosition": [0, 200], "sizeDelta": [256, 256]}},
        "components": [{"type": "Image", "fields": {
          "sprite": {"$asset": "Assets/OVAssets/UI/logo.png", "type": "Sprite"}}}]},
       {"name": "Title",
        "transform": {"rect": {"anchoredPosition": [0, -40], "sizeDelta": [680, 120]}},
        "components": [{"type": "Text", "fields": {"text": "Hello", "fontSize": 52,
                                                   "alignment": 4, "color": [1, 1, 1, 1]}}]}
     ]}
  ]
}
)";

// A window for the scripts to open: a panel with a line of text.
const char* kTemplate = R"({
  "format": 1,
  "objects": [
    {"name": "Hello",
     "transform": {"rect": {"anchoredPosition": [0, -300], "sizeDelta": [560, 200]}},
     "components": [{"type": "Image", "fields": {"color": [0.20, 0.33, 0.58, 1]}}],
     "children": [
       {"name": "Note",
        "transform": {"rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-40, -40]}},
        "components": [{"type": "Text", "fields": {
          "text": "This window is the template Assets/OVAssets/UI/Hello.tpl",
          "fontSize": 30, "alignment": 4, "color": [1, 1, 1, 1]}}]}
     ]}
  ]
}
)";

const char* kGitIgnore =
    R"(# The writable folder (logs, saved settings, downloads) and the bundles `orvo pack` builds.
/files/
/Assets/StreamingAssets/android/
)";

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
- `Assets/Scenes/LaunchScene.scene`: the first screen (JSON), the logo sprite
  `Assets/OVAssets/UI/logo.png` and a title.
- `Assets/OVAssets/UI/Hello.tpl`: a window (a template) that `main.lua` opens. Templates load
  from the bundles, so run `orvo pack .` after changing assets; `orvo run . --loose` runs the
  scripts from their files.
- `files/`: the game's writable folder (its log files, saved settings); not kept in git.
)";
}

// The logo: a warm disc with a light ring, on transparency.
engine::Snapshot Logo() {
  constexpr int kSize = 128;
  engine::Snapshot logo;
  logo.width = logo.height = kSize;
  logo.rgba.resize(size_t{kSize} * kSize * 4);
  const float c = (kSize - 1) / 2.0f;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c) / c;
      const float ring = std::clamp(1 - std::abs(d - 0.82f) * 20, 0.0f, 1.0f);
      const float r = 0.98f - 0.05f * d, g = 0.76f - 0.38f * d, b = 0.26f - 0.06f * d;
      uint8_t* p =
          &logo.rgba[(size_t{static_cast<size_t>(y)} * kSize + static_cast<size_t>(x)) * 4];
      p[0] = static_cast<uint8_t>(255 * (r + (1 - r) * ring));
      p[1] = static_cast<uint8_t>(255 * (g + (1 - g) * ring));
      p[2] = static_cast<uint8_t>(255 * (b + (1 - b) * ring));
      p[3] = static_cast<uint8_t>(255 * std::clamp((1 - d) * c / 2, 0.0f, 1.0f));
    }
  }
  return logo;
}

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary);
  stream << text;
  stream.close();
  if (!stream) throw std::runtime_error("cannot write " + file.string());
}

void WriteStarter(const fs::path& folder, const std::string& name) {
  Write(folder / "Assets/Lua/main.lua", MainLua(name));
  Write(folder / "Assets/Scenes/LaunchScene.scene", kLaunchScene);
  Write(folder / "Assets/OVAssets/UI/Hello.tpl", kTemplate);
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
  if (args.size() != 1 || args[0].empty() || args[0][0] == '-') {
    err << "orvo: new takes one folder (try 'orvo new --help')\n";
    return 2;
  }
  const fs::path folder = fs::absolute(args[0]);
  std::error_code ec;
  const bool existed = fs::exists(folder, ec);
  if (existed && (!fs::is_directory(folder, ec) || !fs::is_empty(folder, ec))) {
    err << "orvo: " << folder.string()
        << (fs::is_directory(folder, ec) ? " is not empty" : " is not a folder")
        << "; 'orvo new' writes a starter game only into a new or empty folder\n";
    return 2;
  }
  std::string name = folder.filename().string();
  if (name.empty() || name == ".") name = folder.parent_path().filename().string();
  try {
    fs::create_directories(folder);
    WriteStarter(folder, name);
  } catch (const std::exception& e) {
    err << "orvo: cannot write the starter game into " << folder.string() << ": " << e.what()
        << "\n";
    // What was written goes again: the folder is as it was (empty, or not there).
    if (existed) {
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
  if (orvo::pack::RunPackCommand({folder.string()}, packed, packErrors) != 0) {
    err << packErrors.str() << "orvo: wrote the starter game into " << folder.string()
        << ", but could not build its bundles\n";
    return 1;
  }
#endif
  out << "orvo: wrote the starter game " << name << " into " << folder.string() << "\n"
      << "  run it:  orvo run " << args[0] << "\n"
      << "  pack it: orvo pack " << args[0] << "\n";
  return 0;
}

}  // namespace orvo::host
