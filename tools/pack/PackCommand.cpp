/*
 * Runs the pack command from its arguments to its exit code. RunPackCommand registers the
 * component types, lets Parse and CheckGame refuse a bad call, and then either prints Packer's
 * plan or has it carried out. Usage mistakes end with 2 before a Packer exists, and a PackError
 * ends with 1. The closing summary is put together from the lists in PackReport.
 */
#include "pack/PackCommand.h"

#include <filesystem>

#include "core/DefaultScenes.h"
#include "pack/Packer.h"

namespace orvo::pack {
namespace {

namespace fs = std::filesystem;

// Parses the arguments; returns the exit code for a finished command (help, bad use) or -1 with
// `game` set.
int Parse(const std::vector<std::string>& args, std::string& game, bool& list, std::ostream& out,
          std::ostream& err) {
  // Arguments are taken from left to right and the first one that ends the command decides: --help
  // before an unknown option gives 0, after it 2.
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      out << PackUsage();
      return 0;
    }
    if (a == "--list") {
      list = true;
      continue;
    }
    // The known options were handled above, so whatever still starts with a dash is refused and
    // cannot be taken for a folder name.
    if (!a.empty() && a[0] == '-') {
      err << "orvo pack: unknown option '" << a << "' (see 'orvo pack --help')\n";
      return 2;
    }
    if (!game.empty()) {
      err << "orvo pack: one game folder at a time; '" << a << "' is one too many\n";
      return 2;
    }
    game = a;
  }
  if (game.empty()) {
    err << "orvo pack: which game folder? (usage: orvo pack <game>)\n";
    return 2;
  }
  return -1;
}

bool CheckGame(const fs::path& game, std::ostream& err) {
  std::error_code ec;
  // The error_code overload answers false instead of throwing, so a path that cannot be queried is
  // reported like a missing one.
  if (!fs::is_directory(game, ec)) {
    err << "orvo pack: no such game folder: " << game.string() << "\n";
    return false;
  }
  // Needed because Packer treats missing source folders as empty: a mistyped folder would
  // otherwise get a new output folder with a lone manifest in it.
  if (!fs::is_directory(game / "Assets", ec)) {
    err << "orvo pack: " << game.string() << " is not a game folder: it has no Assets/ folder\n";
    return false;
  }
  return true;
}

}  // namespace

const char* PackUsage() {
  return R"(Usage: orvo pack <game> [--list] [--help]

Builds the bundle files a game loads in asset-bundle mode, into
<game>/Assets/StreamingAssets/android/:
  Assets/Lua/Game/ui/Login.lua        ->  lua_game_ui_login.txt.ov   (text asset "Login")
  Assets/Protobuf/Login.pb            ->  protobuf_login.bytes.ov    (text asset "Login")
  Assets/OVAssets/UI/Login.tpl        ->  ovassets_ui_login.tpl.ov   (template "Login.tpl")
  Assets/OVAssets/UI/icons/gold.png   ->  ovassets_ui_icons_gold.png.ov, and its sprite
                                          wrapper ovbuilder_ui_icons_gold.asset.ov
  Assets/Scenes/LaunchScene.scene     ->  scenes_launchscene.scene.ov
and the manifest bundle "android" with every bundle's dependencies, found from the
references in templates, scenes, data assets and materials. A reference to a missing asset
stops the build with the file, field and path.

Only bundles whose content changed are written; bundles whose source is gone are removed.
Every source is read and checked before anything is written.

  --list   print every bundle with its dependencies and change nothing

Exit codes: 0 success, 1 the build failed (nothing was changed), 2 a bad command line or
game folder.
)";
}

int RunPackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The component types templates and scenes may name.
  Orvo::RegisterFrameworkTypes();
  std::string game;
  bool list = false;
  // Finished commands return 0 or 2, so -1 is the value that means carry on.
  if (const int code = Parse(args, game, list, out, err); code >= 0) return code;
  if (!CheckGame(game, err)) return 2;
  try {
    const Packer packer(game);
    if (list) {
      // The manifest is part of the plan and is listed too, without dependencies. Planning already
      // reads and checks the assets, so a broken reference ends in the catch below here as well.
      for (const PlannedBundle& b : packer.Plan()) {
        out << b.file << ":";
        for (const std::string& d : b.dependencies)
          out << " " << d;
        out << "\n";
      }
      return 0;
    }
    const PackReport report = packer.Run(out);
    // Each planned bundle lands in exactly one of these three lists. Removed files are no longer
    // in the plan, so they are counted apart.
    const size_t total = report.added.size() + report.updated.size() + report.unchanged.size();
    out << "orvo pack: " << total << " bundle" << (total == 1 ? "" : "s") << " in "
        << packer.OutputFolder().string() << ": " << report.added.size() << " new, "
        << report.updated.size() << " updated, " << report.unchanged.size() << " unchanged, "
        << report.removed.size() << " removed\n";
    // The manifest is in every plan, so a total of 1 means that no source was found.
    if (total <= 1) {
      out << "orvo pack: no scripts (Assets/Lua/**.lua), descriptors (Assets/Protobuf/*.pb) or "
             "assets found\n";
    }
    return 0;
  } catch (const PackError& e) {
    err << "orvo pack: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace orvo::pack
