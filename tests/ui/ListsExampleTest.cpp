// The lists example as a player sees it: a replayed session (the guided tap, a fling up the grid
// of 100,000 items, a fling along the strip, a carousel swipe, the slider, a tap on a cell, a
// tab) drawn headless off-screen and compared with its stored pictures.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "engine/render/Snapshot.h"
#include "script/HostRun.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;

const fs::path kExample = fs::path(ORVO_SOURCE_DIR) / "examples/ui-lists";

// Up to one pixel in a thousand may differ by more than a few levels (glyph edges).
void ExpectLooksLike(const fs::path& png, const std::string& reference) {
  const engine::Snapshot frame = engine::Snapshot::ReadPng(png.string());
  const engine::Snapshot stored = engine::Snapshot::ReadPng((kExample / reference).string());
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 1280);
  EXPECT_LE(frame.CountDifferences(stored, 8), size_t(720 * 1280 / 1000)) << reference;
}

std::string Replay(int frames, const fs::path& png) {
  return "run '" + kExample.string() + "' --headless --loose --frames " + std::to_string(frames) +
         " --fixed-dt 0.033 --input '" + (kExample / "replay.txt").string() + "' --snapshot '" +
         png.string() + "'";
}

// Regenerate the reference with the command in README.md ("The lists example").
TEST(UiListsExample, AReplayedSessionScrollsSwipesTapsAndMatchesTheReference) {
  orvo::test::TempDir out;
  const fs::path png = out.Path() / "frame.png";
  // Before the first tap: the guided step dims everything but tab B.
  const fs::path guide = out.Path() / "guide.png";
  const auto first = orvo::test::RunOrvo(Replay(2, guide));
  ASSERT_EQ(first.code, 0) << first.output;
  ExpectLooksLike(guide, "guide.png");

  const auto run = orvo::test::RunOrvo(Replay(110, png) + " -- 100");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("chose TabB\nguided step done 0"), std::string::npos) << run.output;
  std::smatch m;
  const std::regex summary(R"(summary grid-first (\d+) strip-first (\d+) focus (\d+))");
  ASSERT_TRUE(std::regex_search(run.output, m, summary)) << run.output;
  EXPECT_GT(std::stoi(m[1]), 12) << "the fling carried the grid past its first lines";
  EXPECT_GT(std::stoi(m[2]), 2) << "the strip moved";
  EXPECT_NE(std::stoi(m[3]), 5) << "the swipe turned the carousel to another card";
  EXPECT_NE(run.output.find("tapped "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("widgets slider 0.65 tab TabC guide false"), std::string::npos)
      << run.output;
  ExpectLooksLike(png, "reference.png");
}

TEST(UiListsExample, WithoutInputTheListsRestAtTheirStart) {
  const auto run = orvo::test::RunOrvo("run '" + kExample.string() +
                                       "' --headless --loose --frames 12 --fixed-dt 0.033 -- 10");
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("summary grid-first 0 strip-first 0 focus 5"), std::string::npos)
      << run.output;
}

}  // namespace
