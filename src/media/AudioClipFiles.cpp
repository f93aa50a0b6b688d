/*
 * Finds audio clips by name on disk and remembers both the clips and the names that failed. The
 * static Load and Clear reach their tables through Current(), which returns the cache tied to the
 * running Player or makes one.
 */
#include "media/AudioClipFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <vector>

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/Paths.h"
#include "engine/player/Application.h"
#include "engine/player/Player.h"

namespace Orvo {
namespace {

// One cache per Player: the Player's hook owns it, so it goes with the Player (before the
// Player's objects do), and the weak link below then expires.
struct PlayerLink {
  engine::Player* player = nullptr;
  std::unique_ptr<AudioClipFiles> files;
};

// Weak, so this static never keeps a cache alive past its Player.
std::weak_ptr<PlayerLink>& CurrentLink() {
  static std::weak_ptr<PlayerLink> link;
  return link;
}

PlayerLink& Current() {
  engine::Player* player = engine::Player::Current();
  if (player == nullptr) throw std::logic_error("audio clips need a running Player");
  // The pointer check keeps one Player from being handed another's cache.
  if (const auto link = CurrentLink().lock(); link && link->player == player) return *link;
  auto link = std::make_shared<PlayerLink>(PlayerLink{player, std::make_unique<AudioClipFiles>()});
  // The hook swaps in an empty cache instead of a null one, so a Load after it still has tables to
  // work on.
  player->AddQuitHook([link] { link->files = std::make_unique<AudioClipFiles>(); });
  CurrentLink() = link;
  return *link;
}

}  // namespace

engine::AudioClip* AudioClipFiles::Load(const std::string& name) {
  AudioClipFiles& self = *Current().files;
  if (const auto it = self.clips_.find(name); it != self.clips_.end()) {
    // A reference that gives null falls through, and the clip is loaded again.
    if (engine::AudioClip* clip = it->second.Get()) return clip;
  }
  // A failed name is not tried again until Clear, even if its file appears later.
  if (self.failed_.count(name) != 0) return nullptr;
  std::error_code ec;
  std::string path =
      Paths::ReplaceAll(Paths::Combine(ConfigManager::WriteablePath(), name), "\\", "/");
  // With the error code, a failing check counts as no file instead of throwing outside the try
  // block.
  if (!std::filesystem::is_regular_file(path, ec)) {
    path = Paths::Combine(engine::Application::StreamingAssetsPath(), name);
  }
  std::ifstream in(path, std::ios::binary);
  try {
    if (!in) throw std::runtime_error("no audio file " + name);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    engine::AudioClip* clip = engine::AudioClip::StreamFromFile(std::move(bytes), path);
    clip->SetName(name);
    self.clips_[name] = engine::AssetRef<engine::AudioClip>(clip);
    return clip;
  } catch (const std::exception& e) {
    self.failed_.insert(name);
    Logger::LogError(std::string("AudioClip: ") + e.what());
    return nullptr;
  }
}

void AudioClipFiles::Clear() {
  // Drops the failed names too, so they get another attempt.
  Current().files = std::make_unique<AudioClipFiles>();
}

}  // namespace Orvo
