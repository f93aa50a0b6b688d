/*
 * Turns a package file name into a path under one of the application's two data folders and loads
 * the sound found there.
 */
#include "engine/android/PackageFiles.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "engine/player/Application.h"

namespace engine {

std::string PackageFilePath(const std::string& name, bool persistent) {
  const std::string& root =
      persistent ? Application::PersistentDataPath() : Application::StreamingAssetsPath();
  // Must precede back(), which is undefined on an empty string. Otherwise the roots "/data" and
  // "/data/" both give "/data/a.ogg".
  if (root.empty()) return name;
  return root.back() == '/' ? root + name : root + "/" + name;
}

std::shared_ptr<const SoundData> LoadPackageSound(const std::string& path, bool streamed) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (streamed) return SoundData::ForStreaming(std::move(bytes), path);
  return SoundData::Decode(bytes, path);
}

}  // namespace engine
