/*
 * Follows a log line from Logger through its hooks into LoggerManager's queue and on into the file
 * of the run, and checks when each step happens. Tests advance the player by frames instead of
 * waiting, with a batch due on the fourth. PendingLines shows the queue and Written reads the file
 * again, so a line can be found on either side of the write. Logger's level and hooks are static
 * and are reset after each test, or they would carry over into the next.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/GUIMessageBox.h"
#include "core/Logger.h"
#include "core/LoggerManager.h"
#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/player/Time.h"
#include "platform/FileFaults.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;
using Orvo::Logger;
using Orvo::LoggerManager;

// A file that does not exist gives an empty list, because reading from the failed stream stops at
// once. The thread test relies on this when it asks for the written lines before the first batch.
std::vector<std::string> FileLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Quarter-second frames: four of them make the second after which the queue is written.
class LoggerManagerTest : public ::testing::Test {
 protected:
  LoggerManagerTest() : player(0.25) {}
  // Creating the manager is what sets level 2 and installs the hooks, so the tests can log
  // straight away.
  void SetUp() override { manager = LoggerManager::Instance(); }
  void TearDown() override {
    Logger::LogLevel = 0;
    Logger::log = nullptr;
    Logger::logErr = nullptr;
    LoggerManager::SetMessageBox(false);
  }
  std::vector<std::string> Written() const { return FileLines(manager->LogFile()); }

  // Declared before the player and therefore destroyed after it, so console output during the
  // player's shutdown is still captured.
  engine::ConsoleCapture console;
  orvo::test::TestPlayer player;
  LoggerManager* manager = nullptr;
};

TEST_F(LoggerManagerTest, InitTurnsLoggingOnAndNamesTheRunsFile) {
  EXPECT_EQ(Logger::LogLevel, 2);
  EXPECT_TRUE(Logger::log);
  EXPECT_TRUE(Logger::logErr);
  const std::string& file = manager->LogFile();
  EXPECT_EQ(file.find('\\'), std::string::npos);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      file, m,
      std::regex(
          R"(/files/log/ovlog-(\d{4})-(\d{2})-(\d{2})_(\d{2})_(\d{2})_(\d{2})_(\d{3})\.txt$)")))
      << file;
  // The name is the local start time.
  std::tm named{};
  // std::tm counts years from 1900 and months from 0, so month "03" is stored as 2.
  named.tm_year = std::stoi(m[1]) - 1900;
  named.tm_mon = std::stoi(m[2]) - 1;
  named.tm_mday = std::stoi(m[3]);
  named.tm_hour = std::stoi(m[4]);
  named.tm_min = std::stoi(m[5]);
  named.tm_sec = std::stoi(m[6]);
  // -1 lets mktime find out whether daylight saving time applies. With 0 the result could be an
  // hour off in summer and miss the five-second tolerance.
  named.tm_isdst = -1;
  EXPECT_LE(std::abs(std::difftime(std::time(nullptr), std::mktime(&named))), 5.0);
  // Two parent steps lead from the file through "log" to "files". Both sides are normalised
  // because the writable root contains "..", and the weak form is used because the log file need
  // not exist yet.
  EXPECT_EQ(fs::weakly_canonical(fs::path(file).parent_path().parent_path()),
            fs::weakly_canonical(player.Game().Path() / "files"));
}

TEST_F(LoggerManagerTest, LinesAreWrittenInOneBatchOnceASecondHasGathered) {
  for (int i = 0; i < 10; ++i)
    Logger::Log("line {0}", i);
  // Three frames gather 0.75 seconds, which is not enough; the fourth reaches the full second.
  player.Frames(3);
  EXPECT_FALSE(fs::exists(manager->LogFile()));
  EXPECT_EQ(manager->PendingLines().size(), 10u);
  player.Frames(1);
  const auto lines = Written();
  ASSERT_EQ(lines.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(lines[i].ends_with(" -- line " + std::to_string(i))) << lines[i];
    // The first separator must come exactly where a time stamp ends, so nothing else can stand in
    // front of it.
    EXPECT_EQ(lines[i].find(" -- "), Logger::Timestamp().size()) << "time-stamped: " << lines[i];
  }
  EXPECT_TRUE(manager->PendingLines().empty());
  Logger::Log("later");
  // The gathered time starts again after a write: the new line needs four more frames, not just
  // one.
  player.Frames(3);
  EXPECT_EQ(Written().size(), 10u);
  player.Frames(1);
  EXPECT_EQ(Written().size(), 11u);
}

// The prefix is added by the manager, since a direct LogErr gets it too. The time stamp is added
// by Logger, since a direct manager->Log line goes out bare.
TEST_F(LoggerManagerTest, ErrorLinesCarryTheirPrefixAndNoTimeStamp) {
  Logger::LogError("x={0}", 5);
  manager->LogErr("direct");
  manager->Log("plain");
  player.Frames(4);
  EXPECT_EQ(Written(), (std::vector<std::string>{"ERR:x=5", "ERR:direct", "plain"}));
}

TEST_F(LoggerManagerTest, BelowLevelTwoNothingIsQueuedOrWritten) {
  Logger::Log("queued at level 2");
  LoggerManager::SetLogLevel(1);
  Logger::Log("console only");
  EXPECT_TRUE(console.Contains("console only"));
  // Twelve frames are three seconds, three times the usual wait, yet the line queued earlier stays
  // in the queue.
  player.Frames(12);
  EXPECT_FALSE(fs::exists(manager->LogFile()));
  EXPECT_EQ(manager->PendingLines().size(), 1u);
  LoggerManager::SetLogLevel(2);
  player.Frames(3);
  EXPECT_FALSE(fs::exists(manager->LogFile())) << "the gathered time did not advance at level 1";
  player.Frames(1);
  ASSERT_EQ(Written().size(), 1u);
  EXPECT_TRUE(Written()[0].ends_with("queued at level 2"));
}

TEST_F(LoggerManagerTest, APausedGameStillWritesItsLog) {
  // Scaled time now stands still, so the second can only fill up if the manager counts unscaled
  // time.
  engine::Time::SetTimeScale(0);
  Logger::Log("while paused");
  player.Frames(4);
  EXPECT_EQ(Written().size(), 1u);
}

TEST_F(LoggerManagerTest, TheLastLinesAreWrittenAtQuit) {
  // Only a quarter of a second has gathered when the game quits, so no batch is due and the line
  // can reach the file only through the shutdown.
  player.Frames(1);
  Logger::Log("just before the end");
  player->Quit(0);
  EXPECT_EQ(player->Run(), 0);
  ASSERT_EQ(Written().size(), 1u);
  EXPECT_TRUE(Written()[0].ends_with("just before the end"));
}

// A component whose start fails, the way a boot step fails.
class FailingStart : public engine::Behaviour {
 protected:
  void Start() override {
    Logger::Log("boot step ran");
    throw std::runtime_error("boot failed");
  }
};

TEST_F(LoggerManagerTest, AHeadlessBootFailureKeepsTheLinesBeforeIt) {
  // As the host does for a headless run: the first uncaught error ends the run.
  player->SetErrorHandler([this](const std::string&) { player->Quit(1); });
  engine::GameObject::Create("Boot")->AddComponent<FailingStart>();
  // The 1 is the code passed to Quit by the handler, which shows that the run ended through the
  // failed start.
  EXPECT_EQ(player->Run(100), 1);
  const auto lines = Written();
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines[0].ends_with("boot step ran"));
}

TEST_F(LoggerManagerTest, AFailedAppendIsReportedOnTheConsoleAndTheBatchDropped) {
  // Makes writes and metadata access under the "files" folder fail with a full-disk error until
  // the end of the test.
  const Orvo::ScopedFileFault full(
      fs::path(manager->LogFile()).parent_path().parent_path().string(),
      Orvo::FileAccess::Write | Orvo::FileAccess::Metadata, ENOSPC);
  Logger::Log("lost to a full disk");
  player.Frames(4);
  EXPECT_TRUE(console.Contains("SafeAppendAllLines2 failed! path = " + manager->LogFile()));
  // If the report went into the queue, each failed batch would leave a new line behind and the
  // queue would never empty while the disk stays full.
  EXPECT_TRUE(manager->PendingLines().empty()) << "the report is dropped with the batch";
}

TEST_F(LoggerManagerTest, LinesFromOtherThreadsAreAllWrittenWhole) {
  constexpr int kThreads = 4, kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i)
        Logger::Log("t{0} n{1}", t, i);
    });
  }
  // Frames run while the workers are still logging, so lines are queued and written at the same
  // time. The loop ends once 600 of the 1200 lines are in the queue or the file; the rest is left
  // to the shutdown.
  while (manager->PendingLines().size() + Written().size() < kThreads * kLines / 2)
    player.Frames(1);
  // The workers must be finished before the quit, or a line could arrive after the last write.
  for (auto& thread : threads)
    thread.join();
  player->Quit(0);
  player->Run();
  const auto lines = Written();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  // Holds the number expected next from each thread. Lines of different threads may mix freely,
  // but those of thread 2 must read n0, n1 and so on up to n299; a torn line fails the pattern.
  std::vector<int> next(kThreads, 0);
  for (const std::string& line : lines) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex(R"( -- t(\d) n(\d+)$)"))) << line;
    const int t = std::stoi(m[1]);
    EXPECT_EQ(std::stoi(m[2]), next[t]++) << "each thread's lines keep their order";
  }
}

TEST_F(LoggerManagerTest, DestroyingTheManagerWritesWhatIsQueuedAndUnhooksIt) {
  Logger::Log("queued");
  // Copied now, because the manager can no longer be asked once it is destroyed.
  const std::string file = manager->LogFile();
  manager->DestroySelf();
  player.Frames(1);
  EXPECT_EQ(FileLines(file).size(), 1u);
  EXPECT_FALSE(Logger::log);
  Logger::Log("after");  // must not reach a destroyed manager
}

TEST_F(LoggerManagerTest, TheMessageBoxShowsOnlyWhenSwitchedOn) {
  manager->ShowMessageBox("ignored");
  EXPECT_EQ(manager->GetGameObject()->GetComponentInChildren<GUIMessageBox>(true), nullptr);

  LoggerManager::SetMessageBox(true);
  manager->ShowMessageBox("attempt to call a nil value");
  GUIMessageBox* box = manager->GetGameObject()->GetComponentInChildren<GUIMessageBox>(true);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->GetGameObject()->Name(), "MsgBox");
  EXPECT_TRUE(box->IsShown());
  EXPECT_EQ(box->Title(), "LuaException");
  EXPECT_EQ(box->Content(), "attempt to call a nil value");
  box->Hide();
  EXPECT_FALSE(box->IsShown());
  // The hidden box is shown again with new text; a second message must not create a second box.
  manager->ShowMessageBox("again");
  EXPECT_EQ(manager->GetGameObject()->GetComponentsInChildren<GUIMessageBox>(true).size(), 1u);
  EXPECT_EQ(box->Content(), "again");
}

TEST(GUIMessageBoxLayout, WindowAndButtonFollowTheScreen) {
  // The window leaves a tenth of the screen free on each side: 100 and 50, which leaves 800 by
  // 400. The button's numbers fit a position inside that window: (800 - 100) / 2 = 350 centres it,
  // and 400 - 60 - 320 leaves 20 below it.
  EXPECT_EQ(GUIMessageBox::WindowRect(1000, 500), engine::Rect(100, 50, 800, 400));
  EXPECT_EQ(GUIMessageBox::ButtonRect(1000, 500), engine::Rect(350, 320, 100, 60));
}

}  // namespace
