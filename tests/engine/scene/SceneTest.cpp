/*
 * Tests how scenes get into a running player and how scene files are read and written. The
 * SceneTest fixture gives the scene system two in-memory files through a provider that parses them
 * by name, so a load runs from provider to parser to live objects. LoadSceneNow takes effect
 * inside the call, while LoadScene and LoadSceneAsync only request a change, so frames have to be
 * stepped before their outcome can be checked. The SceneFileTest cases use the parser and writer
 * directly, without the provider.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/console/Console.h"
#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/AsyncOperation.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/SceneSystem.h"
#include "support/TestPlayer.h"

namespace {

using engine::GameObject;
using engine::SceneFile;
using engine::SceneFileError;

class Marker : public engine::Behaviour {
 public:
  // Static, so the count outlives a single test; SetUp sets it back to zero before each one.
  static inline int awakened = 0;
  void Awake() override { ++awakened; }
};

// One Marker sits on the root, so a load of this scene wakes exactly one; the Button child is the
// sample of an inactive object.
constexpr const char* kMenu = R"({"format": 1, "objects": [
  {"name": "Menu", "components": [{"type": "Marker"}],
   "children": [{"name": "Button", "active": false}]}]})";
constexpr const char* kLevel = R"({"format": 1, "objects": [{"name": "Level"}]})";

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::TypeRegistry::Register<Marker>();
    Marker::awakened = 0;
    files_ = {{"Menu", kMenu}, {"Level", kLevel}};
    player->Scenes().SetProvider(
        [this](const std::string& name) -> std::optional<engine::SceneDescription> {
          const auto it = files_.find(name);
          // The empty result says that the name is unknown. A known name with damaged text would
          // throw from Parse instead.
          if (it == files_.end()) return std::nullopt;
          return SceneFile::Parse(it->second, name, name + ".scene");
        });
  }
  orvo::test::TestPlayer player;
  std::map<std::string, std::string> files_;
};

TEST_F(SceneTest, SingleLoadIsAppliedAtTheNextFrameAndKeepsKeptObjects) {
  auto& scenes = player->Scenes();
  scenes.LoadSceneNow("Menu");
  EXPECT_EQ(scenes.ActiveName(), "Menu");
  EXPECT_EQ(Marker::awakened, 1);
  ASSERT_NE(GameObject::Find("Menu"), nullptr);
  EXPECT_EQ(GameObject::Find("Button"), nullptr);  // inactive

  GameObject* kept = GameObject::Create("Kept");
  scenes.KeepAcrossLoads(*kept);
  std::vector<std::string> loaded;
  scenes.AddSceneLoadedListener([&](engine::Scene& s) { loaded.push_back(s.Name()); });

  EXPECT_TRUE(scenes.LoadScene("Level"));
  EXPECT_EQ(scenes.ActiveName(), "Menu");  // nothing changes before the next frame
  player->Step();
  player->Step();  // the old scene's objects are destroyed at the end of the loading frame
  EXPECT_EQ(scenes.ActiveName(), "Level");
  EXPECT_EQ(loaded, std::vector<std::string>{"Level"});
  EXPECT_EQ(GameObject::Find("Menu"), nullptr);
  EXPECT_NE(GameObject::Find("Level"), nullptr);
  // Comparing addresses shows that the same object lived on, not a new one with that name.
  EXPECT_EQ(GameObject::Find("Kept"), kept);
}

TEST_F(SceneTest, UnknownSceneIsAConsoleErrorAndChangesNothing) {
  engine::ConsoleCapture console;
  player->Scenes().LoadSceneNow("Menu");
  EXPECT_FALSE(player->Scenes().LoadScene("Nowhere"));
  EXPECT_EQ(player->Scenes().LoadSceneAsync("Nowhere"), nullptr);
  // These frames give a wrongly queued load time to show itself; a refused request must leave
  // nothing to be applied later.
  player.Frames(2);
  EXPECT_EQ(player->Scenes().ActiveName(), "Menu");
  EXPECT_TRUE(console.Contains("Nowhere"));
}

TEST_F(SceneTest, AsyncLoadHoldsAtNinetyPercentUntilActivationIsAllowed) {
  auto& scenes = player->Scenes();
  scenes.LoadSceneNow("Menu");
  auto op = scenes.LoadSceneAsync("Level");
  ASSERT_NE(op, nullptr);
  // Set before the first frame, so there is no frame in which the load could activate on its own.
  op->SetAllowSceneActivation(false);
  player.Frames(3);
  EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
  EXPECT_FALSE(op->IsDone());
  EXPECT_EQ(scenes.ActiveName(), "Menu");

  bool completed = false;
  op->OnCompleted([&] { completed = true; });
  op->SetAllowSceneActivation(true);
  player.Frames(1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_TRUE(completed);
  EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
  EXPECT_EQ(scenes.ActiveName(), "Level");
}

TEST_F(SceneTest, UnloadUnusedAssetsCallsTheHookAtTheNextFrame) {
  int calls = 0;
  player->Scenes().SetUnloadUnusedAssetsHook([&] { ++calls; });
  auto op = player->Scenes().UnloadUnusedAssets();
  EXPECT_FALSE(op->IsDone());
  player.Frames(1);
  EXPECT_TRUE(op->IsDone());
  EXPECT_EQ(calls, 1);
}

TEST(SceneFileTest, WriteThenParseKeepsTheTree) {
  engine::SceneDescription scene{"S", {}};
  engine::ObjectDescription root{"Root", true, {{"Marker", R"({"speed":2})"}}, {}};
  root.children.push_back({"Child", false, {}, {}});
  // push_back stores a copy, so the child has to be in place before this.
  scene.roots.push_back(root);
  const auto back = SceneFile::Parse(SceneFile::Write(scene), "S", "mem");
  ASSERT_EQ(back.roots.size(), 1u);
  EXPECT_EQ(back.roots[0].components[0].type, "Marker");
  // The fields are compared as text, so the writer has to give the JSON back without added spaces.
  EXPECT_EQ(back.roots[0].components[0].fields, R"({"speed":2})");
  ASSERT_EQ(back.roots[0].children.size(), 1u);
  EXPECT_FALSE(back.roots[0].children[0].active);
}

TEST(SceneFileTest, DamagedFilesAreErrorsNamingTheFile) {
  // Builds 300 objects, each the only child of the one before. `close` gathers one "]}" per level
  // and a last "]}" ends the outer list and object, so the text is valid JSON and only its depth
  // can be refused.
  std::string deep = R"({"format":1,"objects":[)";
  std::string close;
  for (int i = 0; i < 300; ++i) {
    deep += R"({"name":"n","children":[)";
    close += "]}";
  }
  deep += close + "]}";
  // Apart from the first, the texts are well-formed JSON that breaks a rule of the scene format.
  // The first string of a pair is only a label for failure messages.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"not json", "{"},
      {"wrong format", R"({"format":2,"objects":[]})"},
      {"objects not a list", R"({"format":1,"objects":{}})"},
      {"nameless object", R"({"format":1,"objects":[{"active":true}]})"},
      {"component without type", R"({"format":1,"objects":[{"name":"a","components":[{}]}]})"},
      {"too deep", deep},
  };
  for (const auto& [what, text] : cases) {
    try {
      SceneFile::Parse(text, "S", "Assets/Scenes/S.scene");
      ADD_FAILURE() << what << ": no error";
    } catch (const SceneFileError& e) {
      EXPECT_NE(std::string(e.what()).find("Assets/Scenes/S.scene"), std::string::npos)
          << what << ": " << e.what();
    }
  }
}

TEST(SceneFileTest, InstantiatingAnUnknownComponentTypeFailsWithoutLeavingHalfAnObject) {
  orvo::test::TestPlayer player;
  // The parser accepts the unknown type name; the failure comes when an object is made from the
  // description.
  const auto scene = SceneFile::Parse(
      R"({"format":1,"objects":[{"name":"Broken","components":[{"type":"NoSuchComponent"}]}]})",
      "S", "S.scene");
  EXPECT_THROW(player->Scenes().Instantiate(scene.roots[0], nullptr, "S.scene"), SceneFileError);
  // Gives a removal that waits for the end of the frame time to happen before the search.
  player.Frames(1);
  EXPECT_EQ(GameObject::Find("Broken"), nullptr);
}

}  // namespace
