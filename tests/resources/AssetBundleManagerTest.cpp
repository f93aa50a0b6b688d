/*
 * Checks how content paths turn into bundle names, first through the BundleNames functions and
 * then through the manager that caches their results. The cache keys are the arguments as the
 * caller wrote them, so different spellings of a path share a result but not an entry.
 */
#include <gtest/gtest.h>

#include <string>

#include "resources/AssetBundleManager.h"
#include "resources/BundleNames.h"
#include "support/TestPlayer.h"

namespace {

using Orvo::AssetBundleManager;
using Orvo::BundleNames;

TEST(BundleNames, EachKindOfContentHasItsBundleName) {
  const struct {
    std::string got, want;
  } cases[] = {
      {BundleNames::AssetBundle("Assets/OVAssets/UI/Login.x"), "ovassets_ui_login.x.ov"},
      {BundleNames::AssetBundle("Assets\\OVAssets\\UI\\Login.x"), "ovassets_ui_login.x.ov"},
      {BundleNames::AssetBundle("Assets/"), ".ov"},
      {BundleNames::LuaBundle("Game/ui/Login"), "lua_game_ui_login.txt.ov"},
      {BundleNames::LuaAssetName("Game/ui/Login"), "Login"},
      {BundleNames::LuaAssetName("main"), "main"},
      {BundleNames::PbBundle("Login"), "protobuf_login.bytes.ov"},
      {BundleNames::SpriteAssetPath("UI/icons/gold.png"), "Assets/OVBuilder/UI/icons/gold.asset"},
      {BundleNames::AssetBundle(BundleNames::SpriteAssetPath("UI/icons/gold.png")),
       "ovbuilder_ui_icons_gold.asset.ov"},
      {BundleNames::SpriteAssetPath("abc"), "Assets/OVBuilder/asset"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.got, c.want);
  // Five characters are fewer than the seven to cut, and "ab" below is shorter than a three-letter
  // extension. Both throw.
  EXPECT_THROW(BundleNames::AssetBundle("Asset"), std::invalid_argument);
  EXPECT_THROW(BundleNames::SpriteAssetPath("ab"), std::invalid_argument);
}

TEST(AssetBundleManager, ConversionsAreCachedUnderTheArgumentAsGiven) {
  orvo::test::TestPlayer player;
  AssetBundleManager* m = AssetBundleManager::Instance();
  EXPECT_EQ(m->luaPath2OVPath("Game/UI/Login"), "game_ui_login");
  EXPECT_EQ(m->luaPath2OVPath("Game\\UI\\Login"), "game_ui_login");
  EXPECT_EQ(m->pbPath2OVPath("Login"), "login");
  EXPECT_EQ(m->fullPath2OVPath("Assets\\OVAssets\\UI\\Login.x"), "ovassets_ui_login.x.ov");
  EXPECT_EQ(m->fullPath2OVPath("Assets/OVAssets/UI/Login.x"), "ovassets_ui_login.x.ov");
  EXPECT_EQ(m->res2AssetPath("UI/icons/gold.png"), "Assets/OVBuilder/UI/icons/gold.asset");
  EXPECT_EQ(m->LuaDic().size(), 2u);
  // The two fullPath2OVPath calls account for both entries, so res2AssetPath adds nothing to this
  // dictionary.
  EXPECT_EQ(m->ResDic().size(), 2u) << "two spellings of one path, two entries";
  EXPECT_EQ(m->PbDic().at("Login"), "login");
  // Asking again with a known spelling returns the same name and leaves the size at two.
  EXPECT_EQ(m->luaPath2OVPath("Game/UI/Login"), "game_ui_login");
  EXPECT_EQ(m->LuaDic().size(), 2u);
  EXPECT_THROW(m->fullPath2OVPath("short"), std::invalid_argument);
  EXPECT_EQ(m->ResDic().size(), 2u) << "a failed conversion is not cached";
}

}  // namespace
