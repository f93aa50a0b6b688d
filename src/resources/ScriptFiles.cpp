/*
 * Gives the script loaders their file access, through FileUtil where the platform header exists
 * and through the standard library otherwise. Both branches define the same two functions, so a
 * change to one needs its match in the other.
 */
#include "resources/ScriptFiles.h"

#if __has_include("platform/FileUtil.h")
#include "platform/FileUtil.h"

namespace Orvo {

bool ScriptFiles::Exists(const std::string& path) {
  return FileUtil::IsExist(path);
}

std::optional<std::vector<uint8_t>> ScriptFiles::Read(const std::string& path) {
  return FileUtil::SafeReadAllBytes(path);
}

}  // namespace Orvo

#else
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/Logger.h"

namespace Orvo {

bool ScriptFiles::Exists(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports failure as false instead of throwing; a directory is false
  // too.
  return std::filesystem::is_regular_file(path, ec);
}

std::optional<std::vector<uint8_t>> ScriptFiles::Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Logger::LogError("SafeReadAllBytes failed! path = {0} with err = {1}", path, "cannot open");
    return std::nullopt;
  }
  // An empty file gives an empty vector, which differs from nullopt.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace Orvo
#endif
