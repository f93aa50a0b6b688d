#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/player/Player.h"

namespace orvo::test {

// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string Str() const { return path_.string(); }
  // Writes a file (creating folders) and returns its path.
  std::filesystem::path Write(const std::string& relative, const std::string& content) const;

 private:
  std::filesystem::path path_;
};

// A headless Player on virtual time (fixed step, never sleeps) with the game folders of a
// desktop development run under a temporary game folder.
class TestPlayer {
 public:
  explicit TestPlayer(double step = 1.0 / 30.0);
  engine::Player& operator*() { return *player_; }
  engine::Player* operator->() { return player_.get(); }
  engine::Player& Get() { return *player_; }
  const TempDir& Game() const { return game_; }
  void Frames(int count);

 private:
  TempDir game_;
  std::unique_ptr<engine::Player> player_;
};

}  // namespace orvo::test
