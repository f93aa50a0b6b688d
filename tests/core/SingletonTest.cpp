/*
 * Checks how the two singleton bases create, find and drop their instance: MonoSingleton keeps a
 * component on an object in the scene, while Singleton keeps a plain object until Release. The
 * probe classes count Init and Dispose calls in static counters. These outlive the player, so they
 * are zeroed before use.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/Singleton.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "support/TestPlayer.h"

namespace {

class ProbeManager : public Orvo::MonoSingleton<ProbeManager> {
 public:
  static inline int inits = 0;
  static inline int disposes = 0;
  void Dispose() override { ++disposes; }

 protected:
  void Init() override { ++inits; }
};

// Overrides nothing; it is here to show that a second manager type shares the root of the first.
class OtherManager : public Orvo::MonoSingleton<OtherManager> {};

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProbeManager::inits = 0;
    ProbeManager::disposes = 0;
  }
  orvo::test::TestPlayer player;
};

// Looks at root objects only, over all loaded scenes, so a second "Orvo" root would be counted but
// a child of that name would not.
int CountNamed(const std::string& name) {
  int n = 0;
  for (engine::Scene* scene : engine::Player::Current()->Scenes().LoadedScenes()) {
    for (engine::GameObject* root : scene->GetRootGameObjects()) {
      n += root->Name() == name;
    }
  }
  return n;
}

TEST_F(SingletonTest, FirstInstanceCreatesItsObjectUnderTheOneRoot) {
  ProbeManager* probe = ProbeManager::Instance();
  ASSERT_NE(probe, nullptr);
  EXPECT_EQ(ProbeManager::inits, 1);  // Init ran inside creation
  EXPECT_EQ(probe->GetGameObject()->Name(), "ProbeManager");
  engine::Transform* parent = probe->GetTransform()->Parent();
  ASSERT_NE(parent, nullptr);
  EXPECT_EQ(parent->GetGameObject()->Name(), "Orvo");

  OtherManager* other = OtherManager::Instance();
  EXPECT_EQ(other->GetTransform()->Parent(), parent);
  EXPECT_EQ(CountNamed("Orvo"), 1);
  EXPECT_EQ(ProbeManager::Instance(), probe);
  EXPECT_EQ(ProbeManager::inits, 1);
}

TEST_F(SingletonTest, AComponentAlreadyInTheSceneIsUsedWhereItIs) {
  engine::GameObject* placed = engine::GameObject::Create("Placed");
  ProbeManager* inScene = placed->AddComponent<ProbeManager>();
  EXPECT_EQ(ProbeManager::Instance(), inScene);
  EXPECT_EQ(inScene->GetTransform()->Parent(), nullptr);  // not moved under "Orvo"
  EXPECT_EQ(CountNamed("Orvo"), 0);

  // A second component neither replaces the first nor is removed.
  ProbeManager* second = engine::GameObject::Create("Second")->AddComponent<ProbeManager>();
  EXPECT_EQ(ProbeManager::Instance(), inScene);
  EXPECT_NE(second, nullptr);
  // Init ran for both components, although only the first is handed out as the instance.
  EXPECT_EQ(ProbeManager::inits, 2);
}

TEST_F(SingletonTest, DestroySelfDisposesAndTheNextInstanceIsFresh) {
  ProbeManager* first = ProbeManager::Instance();
  // The raw pointer must not be used after the destruction; the Ref can still be asked and then
  // reports null.
  const engine::Ref<ProbeManager> ref(first);
  first->DestroySelf();
  EXPECT_EQ(ProbeManager::disposes, 1);
  // Dispose has already run inside DestroySelf, but the object itself goes away only with the
  // frame.
  player.Frames(1);
  EXPECT_TRUE(ref.IsNull());
  ProbeManager* second = ProbeManager::Instance();
  EXPECT_NE(second, nullptr);
  EXPECT_EQ(ProbeManager::inits, 2);
}

TEST_F(SingletonTest, ManagersSurviveSceneLoads) {
  ProbeManager* probe = ProbeManager::Instance();
  // Accepts any scene name and answers with an empty scene, so whatever survives the load was
  // carried over.
  player->Scenes().SetProvider([](const std::string& name) {
    return std::optional<engine::SceneDescription>(engine::SceneDescription{name, {}});
  });
  player->Scenes().LoadScene("Next");
  player.Frames(2);
  EXPECT_EQ(player->Scenes().ActiveName(), "Next");
  EXPECT_EQ(ProbeManager::Instance(), probe);
  EXPECT_NE(engine::GameObject::Find("Orvo"), nullptr);
}

class Plain : public Orvo::Singleton<Plain> {
 public:
  static inline int inits = 0;
  void Init() override { ++inits; }
  void Dispose() override {}
};

TEST(PlainSingletonTest, CreatedOnFirstUseAndForgottenOnRelease) {
  Plain::inits = 0;
  Plain* a = Plain::instance();
  EXPECT_EQ(Plain::instance(), a);
  EXPECT_EQ(Plain::inits, 1);
  Plain::Release();
  Plain::instance();
  // The count shows that a new object was made. Comparing pointers would not, since the new one
  // may get the old address.
  EXPECT_EQ(Plain::inits, 2);
  // Leaves no instance behind for later tests.
  Plain::Release();
}

}  // namespace
