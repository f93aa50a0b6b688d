/*
 * Gives a test its own folder and a Player whose paths lie inside it. The player moves when the
 * test steps it, directly or through Frames. The folder member is declared before the player, so
 * the player is destroyed first and its files outlast it.
 */
#include "support/TestPlayer.h"

#include <atomic>
#include <fstream>
#include <random>
#include <unistd.h>

namespace orvo::test {

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device random;
  // Process id, counter and random number together keep parallel test processes and several
  // folders within one process apart.
  path_ = std::filesystem::temp_directory_path() /
          ("orvo-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::Write(const std::string& relative, const std::string& content) const {
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << content;
  return file;
}

TestPlayer::TestPlayer(double step) {
  std::filesystem::create_directories(game_.Path() / "Assets");
  engine::PlayerSettings settings;
  settings.clock = std::make_unique<engine::VirtualClock>(step);
  settings.application.dataPath = (game_.Path() / "Assets").string();
  settings.application.persistentDataPath = (game_.Path() / "files").string();
  settings.application.streamingAssetsPath = (game_.Path() / "Assets" / "StreamingAssets").string();
  player_ = std::make_unique<engine::Player>(std::move(settings));
}

void TestPlayer::Frames(int count) {
  for (int i = 0; i < count; ++i) player_->Step();
}

}  // namespace orvo::test
