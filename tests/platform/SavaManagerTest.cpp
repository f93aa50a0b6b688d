/*
 * Checks that values saved by key survive from one run of a game to the next, and what callers get
 * when the store cannot serve them. Each test builds a player over a temporary game folder, and
 * the static SavaManager calls work on the settings.db in its persistent folder. A player must
 * exist before those calls. Failures show up as default values and console errors, not as
 * exceptions.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/Logger.h"
#include "engine/console/Console.h"
#include "engine/player/Player.h"
#include "platform/SavaManager.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;
using Orvo::SavaManager;

// One run of a game whose folders live in `game`.
std::unique_ptr<engine::Player> GameRun(const fs::path& game) {
  engine::PlayerSettings settings;
  // A virtual clock keeps the run from depending on real time.
  settings.clock = std::make_unique<engine::VirtualClock>(0.1);
  settings.application.dataPath = (game / "Assets").string();
  settings.application.persistentDataPath = (game / "files").string();
  return std::make_unique<engine::Player>(std::move(settings));
}

class SavaManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { Orvo::Logger::LogLevel = 1; }
  void TearDown() override { Orvo::Logger::LogLevel = 0; }
  orvo::test::TempDir game;
  engine::ConsoleCapture console;
};

TEST_F(SavaManagerTest, ValuesSavedInOneRunAreReadInTheNext) {
  {
    // The inner scope destroys the first player before the second is made, so the values must come
    // back from disk and not from memory.
    auto run = GameRun(game.Path());
    SavaManager::SaveInt("coins", 1234);
    SavaManager::SaveString("name", "Ada");
    SavaManager::SaveFloat("volume", 0.75f);
    run->Run(1);
  }
  auto run = GameRun(game.Path());
  EXPECT_EQ(SavaManager::GetInt("coins", 0), 1234);
  EXPECT_EQ(SavaManager::GetString("name", ""), "Ada");
  EXPECT_EQ(SavaManager::GetFloat("volume", 0), 0.75f);
  EXPECT_EQ(SavaManager::GetInt("never saved", -9), -9);
  EXPECT_TRUE(fs::exists(game.Path() / "files" / "settings.db"));
  EXPECT_TRUE(console.Errors().empty());
}

TEST_F(SavaManagerTest, AKeyHoldingAnotherKindReadsAsTheDefault) {
  auto run = GameRun(game.Path());
  SavaManager::SaveString("k", "12");
  EXPECT_EQ(SavaManager::GetInt("k", 3), 3);
  EXPECT_EQ(SavaManager::GetFloat("k", 2.5f), 2.5f);
  // A key holds one value of one kind: saving an integer replaces the string, which then reads as
  // the default.
  SavaManager::SaveInt("k", 12);
  EXPECT_EQ(SavaManager::GetString("k", "none"), "none");
  EXPECT_EQ(SavaManager::GetInt("k", 3), 12);
}

TEST_F(SavaManagerTest, ADamagedStoreIsReportedOnceAndReplaced) {
  // 4096 bytes of '#' are no database. The bad file is moved aside to settings.db.damaged, and a
  // new store takes its place within the same run.
  game.Write("files/settings.db", std::string(4096, '#'));
  auto run = GameRun(game.Path());
  EXPECT_EQ(SavaManager::GetInt("coins", 5), 5);
  ASSERT_EQ(console.Errors().size(), 1u);
  EXPECT_NE(console.Errors()[0].find("is damaged"), std::string::npos) << console.Errors()[0];
  EXPECT_TRUE(fs::exists(game.Path() / "files" / "settings.db.damaged"));
  SavaManager::SaveInt("coins", 6);
  EXPECT_EQ(SavaManager::GetInt("coins", 5), 6);
  // Still one error: the replaced store works normally afterwards.
  EXPECT_EQ(console.Errors().size(), 1u);
}

TEST_F(SavaManagerTest, AnUnreachableStoreLogsOneLinePerCall) {
  // A plain file takes the name of the persistent folder, so the store can be neither created nor
  // opened. Each call then logs its own line with the method and key, and a read returns the
  // default.
  game.Write("files", "a file where the persistent folder should be");
  auto run = GameRun(game.Path());
  SavaManager::SaveInt("coins", 1);
  ASSERT_EQ(console.Errors().size(), 1u);
  EXPECT_TRUE(
      console.Errors()[0].starts_with("SavaManager.SaveInt failed! key = coins with err = "))
      << console.Errors()[0];
  EXPECT_EQ(SavaManager::GetInt("coins", 7), 7);
  ASSERT_EQ(console.Errors().size(), 2u);
  EXPECT_TRUE(console.Errors()[1].starts_with("SavaManager.GetInt failed! key = coins"));
}

}  // namespace
