/*
 * Decides which bundle files a game needs and brings its output folder in line with that list.
 * Plan joins scripts, descriptors and AssetPlanner's assets, sorts them so that name clashes show
 * up, and adds the manifest last. Run builds every bundle in memory first, so an unreadable source
 * stops it before the output folder is touched. Then it replaces the files whose bytes differ and
 * removes bundle files the plan no longer names.
 */
#include "pack/Packer.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "core/ConfigManager.h"
#include "engine/assets/BundleWriter.h"
#include "pack/AssetPlanner.h"
#include "platform/FileIO.h"
#include "resources/BundleNames.h"

namespace orvo::pack {
namespace {

namespace fs = std::filesystem;
using Orvo::BundleNames;
using Orvo::FileIO;

// The source files of one kind: regular files with the extension, below `root` (recursive) or
// directly in it.
std::vector<fs::path> Sources(const fs::path& root, const char* extension, bool recursive) {
  std::vector<fs::path> found;
  std::error_code ec;
  // A game need not have every source folder; a missing one gives no sources.
  if (!fs::is_directory(root, ec)) return found;
  const auto keep = [&](const fs::directory_entry& entry) {
    // The extension is compared exactly, dot and case included: Login.lua is taken, Login.LUA is
    // not.
    if (entry.path().extension() == extension && entry.is_regular_file()) {
      found.push_back(entry.path());
    }
  };
  try {
    if (recursive) {
      for (const auto& entry : fs::recursive_directory_iterator(root))
        keep(entry);
    } else {
      for (const auto& entry : fs::directory_iterator(root))
        keep(entry);
    }
  } catch (const fs::filesystem_error& e) {
    throw PackError("cannot list the sources in " + root.string() + ": " + e.code().message());
  }
  return found;
}

// Bundles that the builder writes (every bundle file and the manifest); other files in the
// folder are not its to remove.
bool IsBuiltBundle(const std::string& name) {
  return name.ends_with(".ov") || name == Orvo::ConfigManager::PlatformPath();
}

std::string ReadSource(const fs::path& source) {
  try {
    return FileIO::ReadAll(source.string());
  } catch (const std::system_error& e) {
    throw PackError("cannot read the source " + source.string() + ": " + e.code().message());
  }
}

// The current bytes of a bundle, or nothing when there is no readable one.
std::optional<std::string> Existing(const fs::path& file) {
  try {
    // No readable file counts as no bundle, so Run writes it afresh and reports it as new.
    if (FileIO::KindOf(file.string()) != FileIO::Kind::File) return std::nullopt;
    return FileIO::ReadAll(file.string());
  } catch (const std::system_error&) {
    return std::nullopt;
  }
}

}  // namespace

// output_ is built from game_, so game_ has to be declared before it in the class.
Packer::Packer(fs::path game)
    : game_(std::move(game)),
      output_(game_ / "Assets" / "StreamingAssets" / Orvo::ConfigManager::PlatformPath()) {}

std::vector<PlannedBundle> Packer::Plan() const {
  std::vector<PlannedBundle> plan;
  const fs::path lua = game_ / "Assets" / "Lua";
  for (const fs::path& source : Sources(lua, ".lua", true)) {
    // For Assets/Lua/Game/ui/Login.lua the module path is Game/ui/Login, from which both the
    // bundle name and the asset name are made.
    fs::path module = source.lexically_relative(lua);
    module.replace_extension();
    const std::string path = module.generic_string();
    plan.push_back({BundleNames::LuaBundle(path), BundleNames::LuaAssetName(path), source});
  }
  // Not recursive: only descriptors directly in Protobuf/ are packed, and the bundle name is made
  // from the file name alone.
  for (const fs::path& source : Sources(game_ / "Assets" / "Protobuf", ".pb", false)) {
    const std::string name = source.stem().string();
    plan.push_back({BundleNames::PbBundle(name), name, source});
  }
  for (PlannedBundle& asset : AssetPlanner(game_).Plan())
    plan.push_back(std::move(asset));
  // Sorting by file puts equal bundle names next to each other for the check below; the source
  // breaks ties, so the error names the two files in a fixed order.
  std::sort(plan.begin(), plan.end(), [](const PlannedBundle& a, const PlannedBundle& b) {
    return a.file != b.file ? a.file < b.file : a.source < b.source;
  });
  // Two sources with one bundle name would overwrite each other. Game/ui/Login.lua and
  // Game/ui_login.lua, for example, both become lua_game_ui_login.txt.ov.
  for (size_t i = 1; i < plan.size(); ++i) {
    if (plan[i].file == plan[i - 1].file) {
      throw PackError(plan[i - 1].source.string() + " and " + plan[i].source.string() +
                      " would both be packed as " + plan[i].file +
                      " (names differ only in case "
                      "or in '/' versus '_'); rename one of them");
    }
  }
  // Every build carries the manifest, so that the game finds every bundle's dependencies.
  plan.push_back(ManifestBundle(plan));
  // The manifest stays last, after the sort, and Run writes in this order, so it is replaced only
  // after the bundles it lists.
  return plan;
}

PackReport Packer::Run(std::ostream& progress) const {
  const std::vector<PlannedBundle> plan = Plan();
  // built[i] belongs to plan[i]; the writing loop pairs them by index, so neither may be reordered
  // or filtered on its own.
  std::vector<std::vector<uint8_t>> built;
  for (const PlannedBundle& bundle : plan) {
    engine::BundleWriter writer;
    // Assets and the manifest bring their content along; scripts and descriptors are read only
    // now.
    writer.Add(bundle.assetName, bundle.type,
               bundle.content ? *bundle.content : ReadSource(bundle.source));
    built.push_back(writer.Build());
  }

  PackReport report;
  size_t written = 0;
  try {
    FileIO::CreateFolders(output_.string());
    for (size_t i = 0; i < plan.size(); ++i) {
      const fs::path target = output_ / plan[i].file;
      const std::string bytes(built[i].begin(), built[i].end());
      const std::optional<std::string> current = Existing(target);
      // An absent bundle never equals the new bytes, so it is written. Finding unchanged bundles
      // depends on the writer giving the same bytes for the same input.
      if (current == bytes) {
        report.unchanged.push_back(plan[i].file);
        continue;
      }
      FileIO::Replace(target.string(), bytes);
      (current ? report.updated : report.added).push_back(plan[i].file);
      // With an absolute game folder, /w/demo/Assets/Lua/Main.lua is shown as Assets/Lua/Main.lua.
      // Relative sources, among them wrapper paths and "the manifest", are shown as they stand.
      const fs::path shown =
          plan[i].source.is_absolute() ? plan[i].source.lexically_relative(game_) : plan[i].source;
      progress << (current ? "  updated  " : "  new      ") << plan[i].file << "  <- "
               << shown.generic_string() << "\n";
      // Counts written files, while the message gives the position in the plan: if the 100th write
      // is bundle 250 of 300, it says "250 of 300".
      if (++written % 100 == 0)
        progress << "  ... " << i + 1 << " of " << plan.size() << " bundles\n";
    }
    // Removal comes after the writes, so a write that fails leaves the old bundles in place.
    for (const auto& entry : fs::directory_iterator(output_)) {
      const std::string name = entry.path().filename().string();
      if (!IsBuiltBundle(name)) continue;
      // The manifest is in the plan as well, so it is kept here although its name has no .ov
      // ending.
      const bool planned = std::any_of(plan.begin(), plan.end(),
                                       [&](const PlannedBundle& b) { return b.file == name; });
      if (planned) continue;
      FileIO::RemoveFile(entry.path().string());
      report.removed.push_back(name);
      progress << "  removed  " << name << "  (its source is gone)\n";
    }
  } catch (const std::system_error& e) {
    // filesystem_error derives from system_error, so a failed folder listing ends here too.
    throw PackError("cannot write the bundles in " + output_.string() + ": " + e.what());
  }
  return report;
}

}  // namespace orvo::pack
