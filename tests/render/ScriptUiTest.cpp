/*
 * Runs the UiDrawing script suite in a game of its own, hands it a path for a PNG, then reads that
 * picture back to check its width and its centre pixel.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/Snapshot.h"
#include "script/LuaSuite.h"

namespace {

TEST(UiDrawingSuite, ScriptsBuildAndQueryTheUiAndWriteASnapshot) {
  orvo::test::SuiteGame game("UiDrawing");
  const std::filesystem::path png = game.Folder().Path() / "shot.png";
  const orvo::test::HostResult result = game.Run("'" + png.string() + "'");
  orvo::test::ExpectPassed(result);
  // Stops here when the script wrote no file, since the reads below need one.
  ASSERT_TRUE(std::filesystem::exists(png)) << result.output;
  const engine::Snapshot shot = engine::Snapshot::ReadPng(png.string());
  EXPECT_EQ(shot.width, 720);
  EXPECT_EQ(shot.PixelAt(360, 640), 0xFF0000FFu);  // the red box at the centre
}

}  // namespace
