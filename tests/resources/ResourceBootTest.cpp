/*
 * Boots the framework in asset-bundle mode and checks which managers it creates. The managers are
 * children of one root object, so their order under it gives the order of creation. The fixture
 * writes the game's bundles first and SetUp adds the start scripts, since the boot reads them from
 * the package.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/Bindings.h"
#include "core/Main.h"
#include "engine/object/GameObject.h"
#include "resources/AssetBundleManager.h"
#include "resources/ResourceFixture.h"

namespace {

// Lists the root's children in order. Without a root the list is empty, so a failed boot shows up
// as a failed comparison and not as a crash.
std::vector<std::string> ManagerNames() {
  std::vector<std::string> names;
  engine::GameObject* root = engine::GameObject::Find("Orvo");
  if (root == nullptr) return names;
  for (engine::Transform* child : root->GetTransform()->Children()) {
    names.push_back(child->GetGameObject()->Name());
  }
  return names;
}

// Keeps the order of names, not of keep, so comparing the result with a list also checks the
// order.
std::vector<std::string> Only(const std::vector<std::string>& names,
                              const std::vector<std::string>& keep) {
  std::vector<std::string> out;
  for (const std::string& n : names) {
    if (std::find(keep.begin(), keep.end(), n) != keep.end()) out.push_back(n);
  }
  return out;
}

// The resource steps of the boot in asset-bundle mode: scene manager (5), the timed version
// check that creates the resource manager (10), the pool (11), the resource manager (12), the
// asset bundle manager with the manifest (13) and the object pool manager (14, Main only).
class ResourceBootTest : public orvo::test::ResourceFixture {
 protected:
  void SetUp() override {
    orvo::bindings::Install();
    // Both start scripts are written for each test, so either kind of boot finds the one it runs.
    for (const char* chunk : {"main", "director"}) {
      orvo::test::WriteBundle(Package() / ("lua_" + std::string(chunk) + ".txt.ov"),
                              {{chunk, engine::AssetType::Text, "booted = true"}});
    }
  }
};

TEST_F(ResourceBootTest, MainBootCreatesTheResourceManagersInOrder) {
  Orvo::Main::Boot(Orvo::Main::BootKind::Main);
  // Managers that are not named here are dropped first, so adding another one to the boot does not
  // break this check.
  EXPECT_EQ(
      Only(ManagerNames(), {"SceneManager", "ThreadManager", "ResourceManager", "AutoReleasePool",
                            "AssetBundleManager", "ObjectPoolManager", "LuaManager"}),
      (std::vector<std::string>{"SceneManager", "ThreadManager", "ResourceManager",
                                "AutoReleasePool", "AssetBundleManager", "ObjectPoolManager",
                                "LuaManager"}));
  EXPECT_NE(Orvo::AssetBundleManager::Instance()->manifest.Get(), nullptr);
  int versionLines = 0;
  for (const std::string& line : console.Messages()) {
    // The comparison yields 0 or 1 and is added to the count. The duration varies between runs, so
    // just the fixed text and the "ms" ending are matched.
    versionLines += line.find(" -- checkVersion use ") != std::string::npos && line.ends_with("ms");
  }
  EXPECT_EQ(versionLines, 1);
}

TEST_F(ResourceBootTest, DirectorBootLeavesTheObjectPoolOut) {
  Orvo::Main::Boot(Orvo::Main::BootKind::Director);
  const auto names = ManagerNames();
  // Reaching the end means the name was not found. The next line makes sure that the boot got far
  // enough for its absence to mean something.
  EXPECT_EQ(std::find(names.begin(), names.end(), "ObjectPoolManager"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "AssetBundleManager"), names.end());
}

}  // namespace
