/*
 * Translates between Lua chunk names and script files by walking the script folders. The
 * constructor canonicalizes the folders and scans them; Scan asks ChunksOf for the names of each
 * file and fills the map that FileOf reads. FileOf scans again for an unknown name and remembers a
 * failure.
 */
#include "devtools/SourceMap.h"

#include <filesystem>

#include "resources/BundleNames.h"

namespace orvo::devtools {
std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : canonical.string();
}

namespace {

namespace fs = std::filesystem;

// The module path of a file below a script folder ("Game/ui/Login"), or empty.
std::string ModuleIn(const std::string& folder, const std::string& file) {
  // The trailing slash keeps a sibling folder such as "Lua2" from matching "Lua".
  const std::string prefix = folder + "/";
  // The four is the length of ".lua"; a file named just ".lua" has no module name and is refused.
  if (file.rfind(prefix, 0) != 0 || file.size() <= prefix.size() + 4 ||
      file.compare(file.size() - 4, 4, ".lua") != 0) {
    return {};
  }
  return file.substr(prefix.size(), file.size() - prefix.size() - 4);
}

}  // namespace

SourceMap::SourceMap(std::vector<std::string> luaFolders) {
  for (const std::string& folder : luaFolders)
    folders_.push_back(CanonicalPath(folder));
  Scan();
}

void SourceMap::Scan() {
  files_.clear();
  // Names missed earlier may have a file now.
  misses_.clear();
  // Later folders do not override earlier ones: the first folder is the game's own.
  for (auto folder = folders_.rbegin(); folder != folders_.rend(); ++folder) {
    std::error_code ec;
    if (!fs::is_directory(*folder, ec)) continue;
    for (fs::recursive_directory_iterator it(*folder, ec), end; !ec && it != end;
         it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const std::string file = it->path().string();
      for (const std::string& chunk : ChunksOf(file))
        files_[chunk] = file;
    }
  }
}

std::optional<std::string> SourceMap::FileOf(const std::string& chunk) {
  if (const auto it = files_.find(chunk); it != files_.end()) return it->second;
  // Without this check, each lookup of a name with no file would walk the folders again.
  if (misses_.count(chunk) != 0) return std::nullopt;
  Scan();  // a file added since the last scan
  if (const auto it = files_.find(chunk); it != files_.end()) return it->second;
  misses_.insert(chunk);
  return std::nullopt;
}

std::vector<std::string> SourceMap::ChunksOf(const std::string& file) {
  const std::string path = CanonicalPath(file);
  for (const std::string& folder : folders_) {
    const std::string module = ModuleIn(folder, path);
    // The first folder that contains the file decides its module name.
    if (module.empty()) continue;
    return {"@" + module, "@" + Orvo::BundleNames::LuaPart(module)};
  }
  return {};
}

}  // namespace orvo::devtools
