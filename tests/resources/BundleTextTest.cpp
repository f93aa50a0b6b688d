/*
 * Builds small bundles on disk and reads one text asset back out of them. The cases separate three
 * outcomes: a missing file gives no value, a damaged bundle gives no value and a log line, and a
 * sound bundle without the asset throws.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Logger.h"
#include "engine/assets/BundleWriter.h"
#include "engine/console/Console.h"
#include "resources/BundleText.h"
#include "support/TestPlayer.h"

namespace {

using Orvo::BundleText;

// Returns the built bytes as a string, because the folder helper writes strings.
std::string Built(const char* asset, const char* text) {
  engine::BundleWriter writer;
  writer.AddText(asset, text);
  const auto bytes = writer.Build();
  return std::string(bytes.begin(), bytes.end());
}

TEST(BundleText, ReadsTheTextAssetOfABundle) {
  orvo::test::TempDir dir;
  const auto path = dir.Write("lua_game_ui_login.txt.ov", Built("Login", "return 1\n")).string();
  const auto bytes = BundleText::Read(path, "Login", false);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "return 1\n");
  EXPECT_THROW(BundleText::Read(path, "Lobby", false), std::runtime_error);
  EXPECT_EQ(BundleText::Read((dir.Path() / "missing.ov").string(), "Login", false), std::nullopt);
}

TEST(BundleText, ADamagedBundleIsSkippedWithALogLine) {
  orvo::test::TempDir dir;
  std::string damaged = Built("Login", "return 1\n");
  // Flips a single bit of the last byte, which is enough for the checksum to disagree.
  damaged.back() ^= 0x20;
  const auto path = dir.Write("lua_login.txt.ov", damaged).string();
  // Raised so that the error line is logged, and lowered again before the checks.
  Orvo::Logger::LogLevel = 1;
  engine::ConsoleCapture console;
  EXPECT_EQ(BundleText::Read(path, "Login", false), std::nullopt);
  Orvo::Logger::LogLevel = 0;
  ASSERT_EQ(console.Errors().size(), 1u);
  EXPECT_EQ(console.Errors()[0], "bundle " + path + ": damaged: the checksum does not match");
}

}  // namespace
