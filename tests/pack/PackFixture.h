#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "pack/PackCommand.h"
#include "support/TestPlayer.h"

namespace orvo::test {

// A temporary game folder for the bundle builder, its captured output, and the bundles it wrote.
class PackFixture : public ::testing::Test {
 protected:
  int RunPack(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return orvo::pack::RunPackCommand(args, out, err);
  }
  std::filesystem::path Out() const { return game.Path() / "Assets/StreamingAssets/android"; }
  // The file names in the bundle folder, sorted.
  std::vector<std::string> Bundles() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(Out()))
      names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempDir game;
  std::ostringstream out, err;
};

}  // namespace orvo::test
