// The resources a game's scripts use (loaders, holders and the pool's timing, object pools,
// sets, scenes), as a Lua-level suite run through the host program: packed by `orvo pack` and
// run from its bundles, on the desktop and as an emulated Android device, and in loose-file mode.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/assets/BundleFormat.h"
#include "script/LuaSuite.h"
#include "support/ContentFixtures.h"

namespace {

using orvo::test::HostResult;
using orvo::test::Lines;

// The suite's game: a template showing a sprite, text assets, a shader and two scenes.
class ResourcesGame : public orvo::test::SuiteGame {
 public:
  ResourcesGame() : SuiteGame("Resources") { WriteAssets(Folder()); }

 private:
  static void WriteAssets(orvo::test::TempDir& folder);
};

void ResourcesGame::WriteAssets(orvo::test::TempDir& folder) {
  folder.Write("Assets/OVAssets/UI/icons/gold.png", orvo::test::MakePng(2, 2, 0xFFD700FF));
  folder.Write("Assets/OVAssets/UI/Panel.tpl", R"({"objects": [{"name": "Panel",
    "transform": {"position": [1, 2, 3]},
    "components": [{"type": "GameObjectSet", "fields": {"objs": [
      {"key": "icon", "obj": {"$ref": "Icon"}}, {"key": "icon", "obj": {"$ref": ""}},
      {"key": "b", "obj": {"$ref": "Icon"}}]}}],
    "children": [{"name": "Icon", "transform": {"rect": {"sizeDelta": [32, 32]}},
      "components": [{"type": "Image", "fields": {
      "sprite": {"$asset": "Assets/OVAssets/UI/icons/gold.png", "type": "Sprite"}}}]}]}]})");
  folder.Write("Assets/OVAssets/Data/info.txt", "info");
  folder.Write("Assets/OVAssets/Data/motd.txt", "shipped");
  folder.Write("Assets/OVAssets/Shaders/Gray.shader", R"({"name": "Game/Gray"})");
  for (const char* scene : {"Second", "Third"}) {
    folder.Write(std::string("Assets/Scenes/") + scene + ".scene",
                 std::string(R"({"objects": [{"name": ")") + scene + R"(Root"}]})");
  }
  // An update downloaded into the writable folder.
  orvo::test::WriteBundle(folder.Path() / "files/0/ovassets_data_motd.txt.ov",
                          {{"motd.txt", engine::AssetType::Text, "from the writable folder"}});
}

int Occurrences(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const std::string& line : lines)
    n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

// Every "expect <text> at <frame>" line: <text> is logged once, and on that frame (the last
// "tick <frame>" printed before it).
void ExpectLoggedOnTheirFrames(const std::vector<std::string>& lines) {
  const std::regex expectation(R"(^expect (.+) at (\d+)$)");
  const std::regex tick(R"(^tick (\d+)$)");
  int expectations = 0;
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, expectation)) continue;
    ++expectations;
    const std::string text = m[1];
    int frame = -1;
    int logged = 0;
    int loggedOn = -1;
    for (const std::string& other : lines) {
      std::smatch t;
      if (std::regex_match(other, t, tick)) frame = std::stoi(t[1]);
      if (other.find(text) != std::string::npos && !other.starts_with("expect ")) {
        ++logged;
        loggedOn = frame;
      }
    }
    EXPECT_EQ(logged, 1) << text;
    EXPECT_EQ(loggedOn, std::stoi(m[2])) << text;
  }
  EXPECT_GT(expectations, 0);
}

void ExpectSceneLines(const std::vector<std::string>& lines) {
  // Loads are logged until the manager is disposed.
  EXPECT_EQ(Occurrences(lines, " -- Second SceneLoaded "), 2);
  EXPECT_EQ(Occurrences(lines, " -- Third SceneLoaded "), 1);
}

TEST(ResourcesSuite, FromBundlesOnTheDesktopAndAsAnAndroidDevice) {
  ResourcesGame game;
  ASSERT_EQ(game.Pack().code, 0);
  for (const char* platform : {"editor", "android"}) {
    SCOPED_TRACE(platform);
    const HostResult result =
        game.RunWith(std::string("--platform ") + platform + " --fixed-dt 0.25 --frames 2000");
    orvo::test::ExpectPassed(result);
    const std::vector<std::string> lines = Lines(result.output);
    EXPECT_EQ(Occurrences(lines, "LoadAssetBundle has not find nope.ov"), 1);
    // A missing sprite is looked up once while cached, every time when not.
    EXPECT_EQ(Occurrences(lines, " -- null, not found Assets/OVBuilder/UI/zop.asset"), 1);
    EXPECT_EQ(Occurrences(lines, " -- null, not found Assets/OVBuilder/UI/zap.asset"), 2);
    EXPECT_EQ(Occurrences(lines, " -- null, not found Assets/OVBuilder/UI/zip.asset"), 1);
    EXPECT_EQ(Occurrences(lines, "null, not found "), 4);  // nothing for an empty sprite path
    EXPECT_EQ(Occurrences(lines, " -- icon,icon,b,"), 1);
    EXPECT_EQ(Occurrences(lines, "_refCount =0"), 1);
    ExpectLoggedOnTheirFrames(lines);
    ExpectSceneLines(lines);
  }
}

TEST(ResourcesSuite, InLooseFileMode) {
  const HostResult result = ResourcesGame().RunWith("--loose --fixed-dt 0.25 --frames 2000");
  orvo::test::ExpectPassed(result);
  const std::vector<std::string> lines = Lines(result.output);
  EXPECT_EQ(Occurrences(lines, "not found"), 0);
  ExpectLoggedOnTheirFrames(lines);
  ExpectSceneLines(lines);
}

}  // namespace
