// Sprite files: a texture with its rectangle, pivot, pixels per unit and slicing border, read
// loose and packed by `orvo pack` with the texture as a dependency.
#include <gtest/gtest.h>

#include "engine/console/Console.h"
#include "engine/content/Sprite.h"
#include "script/HostRun.h"
#include "support/ContentFixtures.h"
#include "support/TestPlayer.h"

namespace {

// Loads one good sprite file and two bad ones from a loose folder. The bad ones must come back as
// null with one console error each, in the order they were loaded.
TEST(SpriteFile, ALooseSpriteFileCarriesItsBorderAndPixelsPerUnit) {
  orvo::test::TestPlayer player;
  const auto& game = player.Game();
  game.Write("Assets/UI/panel.png", orvo::test::MakePng(24, 24, 0x336699FF));
  game.Write("Assets/UI/panel.sprite", R"({"texture": {"$asset": "Assets/UI/panel.png"},
    "border": [6, 4, 6, 4], "pixelsPerUnit": 200, "pivot": [0, 1]})");
  // The first and third border values add up to 40, more than the 24 pixels the texture is wide.
  game.Write("Assets/UI/bad.sprite",
             R"({"texture": {"$asset": "Assets/UI/panel.png"}, "border": [20, 0, 20, 0]})");
  game.Write("Assets/UI/none.sprite", R"({"border": [1, 1, 1, 1]})");
  player->Assets().SetLooseFolder((game.Path() / "Assets").string());
  auto* sprite =
      dynamic_cast<engine::Sprite*>(player->Assets().Load("Assets/UI/panel.sprite", "Sprite"));
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->Border(), (engine::Vector4{6, 4, 6, 4}));
  EXPECT_EQ(sprite->PixelsPerUnit(), 200);
  EXPECT_EQ(sprite->Pivot(), (engine::Vector2{0, 1}));
  // The file gives no rectangle, so the width comes from the 24-pixel texture.
  EXPECT_EQ(sprite->GetRect().width, 24);

  std::vector<std::string> errors;
  // The sink holds a reference to the local errors vector, so it is cleared at line's end of use,
  // before that vector goes out of scope.
  engine::Console::SetSink([&errors](engine::Console::Kind kind, std::string_view line) {
    if (kind == engine::Console::Kind::Error) errors.emplace_back(line);
  });
  EXPECT_EQ(player->Assets().Load("Assets/UI/bad.sprite", "Sprite"), nullptr);
  EXPECT_EQ(player->Assets().Load("Assets/UI/none.sprite", "Sprite"), nullptr);
  engine::Console::SetSink({});
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("bad.sprite"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("needs a \"texture\""), std::string::npos) << errors[1];
}

TEST(SpriteFile, PacksWithItsTextureAsADependency) {
  orvo::test::TempDir game;
  game.Write("Assets/Lua/main.lua", "");
  game.Write("Assets/OVAssets/UI/panel.png", orvo::test::MakePng(8, 8, 0xFFFFFFFF));
  game.Write("Assets/OVAssets/UI/panel.sprite",
             R"({"texture": {"$asset": "Assets/OVAssets/UI/panel.png"}, "border": [2, 2, 2, 2]})");
  // A zero exit code is required first, because the listing is searched as plain text below.
  const auto list = orvo::test::RunOrvo("pack '" + game.Str() + "' --list");
  ASSERT_EQ(list.code, 0) << list.output;
  const size_t line = list.output.find("ovassets_ui_panel.sprite.ov");
  ASSERT_NE(line, std::string::npos) << list.output;
  // Cuts the listing from the sprite's bundle name to the end of that line. The texture has a
  // bundle of its own and may be listed elsewhere, so searching the whole output would not prove
  // the dependency.
  const std::string rest = list.output.substr(line, list.output.find('\n', line) - line);
  EXPECT_NE(rest.find("ovassets_ui_panel.png.ov"), std::string::npos) << list.output;
}

}  // namespace
