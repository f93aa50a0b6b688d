/*
 * Checks the components that look up objects, sprites and sounds by key, the object pool, and the
 * scene manager's immediate and asynchronous loads. Scenes come from a small in-memory list
 * through a provider, while prefabs and sprites come from the fixture's bundles. Scene changes and
 * destruction take effect as frames are stepped, so the tests compare the state before and after
 * stepping. Cache behaviour is seen from outside by counting the log lines that a real lookup
 * leaves.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Main.h"
#include "engine/object/GameObject.h"
#include "engine/scene/SceneFile.h"
#include "engine/ui/Image.h"
#include "resources/AudioSet.h"
#include "resources/AutoReleasePool.h"
#include "resources/GameObjectSet.h"
#include "resources/ObjectPoolManager.h"
#include "resources/ResetSprite.h"
#include "resources/ResourceFixture.h"
#include "resources/SceneManager.h"
#include "resources/SpriteSet.h"
#include "script/LuaCSCoroutine.h"

namespace {

using engine::GameObject;

class SetsAndScenesTest : public orvo::test::ResourceFixture {
 protected:
  void SetUp() override {
    scenes_ = {
        {"Menu", R"({"objects": [{"name": "MenuRoot"}]})"},
        {"Level", R"({"objects": [{"name": "LevelRoot"}]})"},
    };
    // The provider captures the fixture and parses the JSON afresh for each request. A name
    // outside the list gives nullopt, meaning no such scene.
    player->Scenes().SetProvider(
        [this](const std::string& name) -> std::optional<engine::SceneDescription> {
          for (const auto& [n, json] : scenes_) {
            if (n == name) return engine::SceneFile::Parse(json, name, name + ".scene");
          }
          return std::nullopt;
        });
  }
  std::vector<std::pair<std::string, std::string>> scenes_;
};

TEST_F(SetsAndScenesTest, GameObjectSetFindsTheFirstEntryOfAKeyAndPrintsEveryKey) {
  GameObject* holder = GameObject::Create("Holder");
  auto* set = holder->AddComponent<Orvo::GameObjectSet>();
  console.Clear();
  set->printAllKeys();
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  // The key "ok" appears twice, and the first entry wins on lookup. Printing keeps duplicates and
  // order, giving "ok,cancel,ok,". Keys are case-sensitive, so "OK" finds nothing.
  set->objs = {{"ok", a}, {"cancel", b}, {"ok", b}};
  EXPECT_EQ(set->getGameObject("ok"), a);
  EXPECT_EQ(set->getGameObject("cancel"), b);
  EXPECT_EQ(set->getGameObject("OK"), nullptr);
  set->printAllKeys();
  const auto lines = console.Messages();
  // An empty set still prints its line, so two calls give two lines. Only the ends are compared,
  // because what precedes " -- " is not the subject here.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].ends_with(" -- ")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with(" -- ok,cancel,ok,")) << lines[1];
}

TEST_F(SetsAndScenesTest, GameObjectSetEntriesComeFromTheTemplate) {
  // References are paths from the root object. "Win/Ok" points to a child that appears later in
  // the text and "Win" to the owner itself, so references can be resolved only once the whole tree
  // exists.
  const auto copy = engine::SceneFile::Parse(
      R"({"objects": [{"name": "Win", "components": [{"type": "GameObjectSet",
    "fields": {"objs": [{"key": "ok", "obj": {"$ref": "Win/Ok"}}, {"key": "self", "obj": {"$ref": "Win"}}]}}],
    "children": [{"name": "Ok"}]}]})",
      "S", "S.scene");
  player->Scenes().LoadDescriptionNow(copy);
  GameObject* win = GameObject::Find("Win");
  auto* set = win->GetComponent<Orvo::GameObjectSet>();
  EXPECT_EQ(set->getGameObject("ok"), GameObject::Find("Ok"));
  EXPECT_EQ(set->getGameObject("self"), win);
}

TEST_F(SetsAndScenesTest, SpriteSetCachesFoundAndMissingSprites) {
  auto* set = GameObject::Create("Set")->AddComponent<Orvo::SpriteSet>();
  engine::Sprite* gold = set->getSprite("UI/icons/gold.png");
  ASSERT_NE(gold, nullptr);
  EXPECT_EQ(set->getSprite("UI/icons/gold.png"), gold);

  console.Clear();
  EXPECT_EQ(set->getSprite("UI/none.png"), nullptr);
  EXPECT_EQ(Count(console.Messages(), "null, not found"), 1);
  // A missing sprite is remembered as well; otherwise this call would log a second "not found"
  // line.
  EXPECT_EQ(set->getSprite("UI/none.png"), nullptr);  // from the cache, without looking again
  EXPECT_EQ(Count(console.Messages(), "null, not found"), 1);

  console.Clear();
  // With caching off a miss is not stored, so both rounds look again and leave two lines.
  for (int i = 0; i < 2; ++i)
    EXPECT_EQ(set->getSprite("UI/other.png", false), nullptr);
  EXPECT_EQ(Count(console.Messages(), "null, not found"), 2);
  // This call looks once more, making three lines, and stores the miss. The next call passes false
  // but is still answered from the cache, so the count stays at 3.
  set->getSprite("UI/other.png", true);
  set->getSprite("UI/other.png", false);
  EXPECT_EQ(Count(console.Messages(), "null, not found"), 3);
  // The entries are gold, none and other: misses take up a place just as a found sprite does.
  EXPECT_EQ(set->IconDic().size(), 3u);
}

TEST_F(SetsAndScenesTest, AudioSetAsksTheResourceManagerWhichGivesNoClip) {
  auto* set = GameObject::Create("Audio")->AddComponent<Orvo::AudioSet>();
  console.Clear();
  // Caching is asked for first. Had the missing clip been stored, the second call would not have
  // reached the resource manager and the count would be 1.
  for (const bool cache : {true, false})
    EXPECT_EQ(set->GetAudio("click", cache), nullptr);
  EXPECT_EQ(Count(console.Messages(), "ResourceManager.LoadAudio click"), 2);  // nothing cached
}

TEST_F(SetsAndScenesTest, ResetSpriteTakesItsSpriteFromTheUISpriteSet) {
  const auto make = [] {
    GameObject* icon = GameObject::Create("Icon");
    // The object is inactive while it is put together so that spritePath is set before the
    // creation hook reads it.
    icon->SetActive(false);
    auto* image = icon->AddComponent<engine::Image>();
    icon->AddComponent<Orvo::ResetSprite>()->spritePath = "UI/icons/gold.png";
    icon->SetActive(true);  // the reset's creation hook runs now
    return image;
  };
  EXPECT_EQ(make()->sprite(), nullptr);  // no UI sprite set yet: nothing happens

  GameObject* manager = GameObject::Create("UIManager");
  // UIManager is placed beside the pool, under the same parent, so that the lookup of the UI
  // sprite set can find it.
  manager->GetTransform()->SetParent(Orvo::AutoReleasePool::Instance()->GetTransform()->Parent());
  GameObject* setObject = GameObject::Create("Set");
  setObject->GetTransform()->SetParent(manager->GetTransform());
  auto* set = setObject->AddComponent<Orvo::SpriteSet>();
  ASSERT_EQ(Orvo::ResetSprite::UISpriteSet(), set);
  engine::Image* image = make();
  ASSERT_NE(image->sprite(), nullptr);
  // The image gets the very object the set hands out. The image made earlier had its hook run
  // before the set existed and stayed empty.
  EXPECT_EQ(image->sprite(), set->getSprite("UI/icons/gold.png"));
}

TEST_F(SetsAndScenesTest, ObjectPoolInstantiatesUnderAParentAndDestroysWithOrWithoutRecovery) {
  GameObject* parent = GameObject::Create("Parent");
  parent->GetTransform()->SetLocalPosition({5, 0, 0});
  GameObject* panel = Orvo::ObjectPoolManager::LoadPrefabAndInstantiate(
      "Assets/OVAssets/UI/Panel.tpl", parent->GetTransform());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetTransform()->Parent(), parent->GetTransform());
  // The template's own local position is kept under the new parent: with the parent at x 5 and a
  // local x of 1, the panel stands at x 6 in the world.
  EXPECT_EQ(panel->GetTransform()->LocalPosition(), engine::Vector3(1, 2, 0));
  EXPECT_EQ(
      Orvo::ObjectPoolManager::LoadPrefabAndInstantiate("Assets/OVAssets/UI/None.tpl", nullptr),
      nullptr);
  for (const bool recovery : {false, true}) {
    GameObject* copy =
        Orvo::ObjectPoolManager::LoadPrefabAndInstantiate("Assets/OVAssets/UI/Panel.tpl", nullptr);
    // The reference turns false once its object is destroyed, so it can be tested after the raw
    // pointer has become unusable.
    const engine::Ref<GameObject> ref(copy);
    Orvo::ObjectPoolManager::DestoryObj(copy, recovery);
    EXPECT_TRUE(ref);  // at the end of the frame
    player.Frames(1);
    EXPECT_FALSE(ref);
  }
}

TEST_F(SetsAndScenesTest, SceneLoadsAreLoggedAndFollowedByTheUnloadOfUnusedAssets) {
  Orvo::SceneManager* manager = Orvo::SceneManager::Instance();
  GameObject* copy = manager->LoadPrefabAndInstantiate("Assets/OVAssets/UI/Panel.tpl");
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetTransform()->Parent(), nullptr);
  EXPECT_EQ(manager->LoadPrefabAndInstantiate("Assets/OVAssets/UI/None.tpl"), nullptr);

  // The counter may already have moved during set-up, so later checks compare with this starting
  // value.
  const int unloads = player->Scenes().UnloadUnusedAssetsCount();
  manager->LoadScene("Menu");
  // LoadScene only requests the change; the old scene stays current until frames are stepped.
  EXPECT_EQ(manager->GetCurScene(), "Untitled");
  player.Frames(2);
  EXPECT_EQ(manager->GetCurScene(), "Menu");
  EXPECT_EQ(Count(console.Messages(), "Menu SceneLoaded "), 1);
  EXPECT_EQ(player->Scenes().UnloadUnusedAssetsCount(), unloads + 1);

  // After Dispose() the scene still changes, but the manager no longer reacts to it: no second log
  // line and no further unload of unused assets.
  manager->Dispose();
  manager->LoadScene("Level");
  player.Frames(2);
  EXPECT_EQ(manager->GetCurScene(), "Level");
  EXPECT_EQ(Count(console.Messages(), "SceneLoaded"), 1);
  EXPECT_EQ(player->Scenes().UnloadUnusedAssetsCount(), unloads + 1);
}

TEST_F(SetsAndScenesTest, AsyncLoadsCallStartThenFinishTwoFramesAfterActivation) {
  Orvo::SceneManager* manager = Orvo::SceneManager::Instance();
  std::vector<std::pair<std::string, int64_t>> calls;
  int64_t activated = -1;
  // The listener notes the frame of the latest activation. The comparison below has to come before
  // the second load, which would overwrite it.
  player->Scenes().AddSceneLoadedListener(
      [&](engine::Scene&) { activated = engine::Time::FrameCount(); });
  manager->LoadSceneAsync("Menu", std::function<void(std::string)>([&](std::string what) {
                            calls.emplace_back(what, engine::Time::FrameCount());
                          }));
  // "start" is delivered inside the call itself, before a frame has run.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "start");
  player.Frames(6);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].first, "finish");
  // Activation was allowed at the end of the frame before the scene activated; "finish" comes
  // two frames after that.
  EXPECT_EQ(calls[1].second, activated + 1);
  EXPECT_EQ(manager->GetCurScene(), "Menu");

  // An empty callback is accepted, and the scene still loads.
  manager->LoadSceneAsync("Level", {});
  player.Frames(6);
  EXPECT_EQ(manager->GetCurScene(), "Level");
}

TEST_F(SetsAndScenesTest, TheRoutineHostIsAddedOnce) {
  Orvo::SceneManager* manager = Orvo::SceneManager::Instance();
  Orvo::LuaCSCoroutine* host = manager->luaCSCoroutine();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(manager->luaCSCoroutine(), host);
  // The search includes inactive objects, so a second host could not hide from the count.
  EXPECT_EQ(manager->GetGameObject()->GetComponentsInChildren<Orvo::LuaCSCoroutine>(true).size(),
            1u);
}

TEST(BootTiming, TheVersionCheckLineReportsTheMillisecondPart) {
  // The line shows the remainder within the second, not the whole time: 1500 ms gives 500 and 2000
  // ms gives 0.
  const struct {
    int64_t elapsed;
    int logged;
  } cases[] = {{0, 0}, {999, 999}, {1500, 500}, {2000, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Orvo::Main::MillisecondPart(c.elapsed), c.logged) << c.elapsed;
}

}  // namespace
