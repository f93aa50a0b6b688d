/*
 * Draws small UI scenes off-screen and checks single pixels of the result. Tests build elements
 * through UIFixture, call Capture for a snapshot and read it with PixelAt, which gives 0xRRGGBBAA
 * with y counted from the top, while canvas positions count from the centre with y up. Where
 * nothing is drawn the picture is opaque black. Captures reuse a kept draw list, so a change
 * between two captures has to be noticed by the renderer, or the list dropped with Invalidate.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/console/Console.h"
#include "engine/content/Material.h"
#include "engine/content/Shader.h"
#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RawImage.h"
#include "render/UIFixture.h"

namespace {

using engine::Color;
using engine::Image;
using engine::Snapshot;

engine::Texture2D* Solid(int w, int h, uint32_t rgba) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < w * h; ++i) {
    // Splits the colour from the high byte down into the texture's byte order, so 0x00FF00FF
    // becomes 00 FF 00 FF, opaque green.
    for (int shift = 24; shift >= 0; shift -= 8)
      pixels.push_back(uint8_t(rgba >> shift));
  }
  return engine::Asset::Create<engine::Texture2D>(w, h, std::move(pixels));
}

// Screen 100 × 200: an image centred at canvas (x, y) covers screen pixels
// [50 + x - w/2, 50 + x + w/2) across and, from the top, [100 - y - h/2, 100 - y + h/2).
TEST(PixelTest, AColouredImageCoversExactlyItsRect) {
  orvo::test::UIFixture ui(100, 200);
  auto* image = ui.Ui("Red", {10, 20}, {20, 40})->AddComponent<Image>();
  image->SetColor({1, 0, 0, 1});
  const Snapshot s = ui.render->Capture();
  ASSERT_EQ(s.width, 100);
  ASSERT_EQ(s.height, 200);
  // Here the image spans x 50 to 69 and y 60 to 99. The points are two opposite corners, the
  // centre and one step outside each side, so an edge off by one pixel shows.
  struct Case {
    int x, y;
    uint32_t rgba;
  } cases[] = {{50, 60, 0xFF0000FF}, {69, 99, 0xFF0000FF}, {60, 80, 0xFF0000FF},
               {49, 80, 0x000000FF}, {70, 80, 0x000000FF}, {60, 59, 0x000000FF},
               {60, 100, 0x000000FF}};
  for (const Case& c : cases)
    EXPECT_EQ(s.PixelAt(c.x, c.y), c.rgba) << c.x << "," << c.y;
}

TEST(PixelTest, SpriteGreyShaderAlphaAndSortingOrder) {
  orvo::test::UIFixture ui(100, 200);
  engine::Texture2D* texture = Solid(4, 4, 0x00FF00FF);
  auto* sprite = engine::Asset::Create<engine::Sprite>(*texture);
  auto* green = ui.Ui("Green", {-25, 50}, {40, 40})->AddComponent<Image>();
  green->SetSprite(sprite);
  auto* gray = ui.Ui("Gray", {25, 50}, {40, 40})->AddComponent<Image>();
  gray->SetSprite(sprite);
  gray->SetMaterial(
      engine::Asset::Create<engine::Material>(engine::Shader::Find("UI/DefaultGray")));
  // Half-transparent white over black through a group of alpha 0.5 on an image of alpha 1.
  engine::GameObject* faded = ui.Ui("Faded", {0, -50}, {40, 40});
  faded->AddComponent<Image>();
  faded->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);

  // A second canvas with a higher sorting order draws over the first, wherever it sits.
  engine::GameObject* top =
      engine::GameObject::Create("Top", engine::GameObject::TransformKind::Rect);
  top->AddComponent<engine::Canvas>()->SetSortingOrder(5);
  // Moved ahead of the first canvas in the hierarchy, this one would be drawn underneath if tree
  // order decided, so only the sorting order can put the blue on top.
  top->GetTransform()->SetAsFirstSibling();
  engine::GameObject* blue =
      engine::GameObject::Create("Blue", engine::GameObject::TransformKind::Rect);
  blue->GetTransform()->SetParent(top->GetTransform(), false);
  blue->GetRectTransform()->SetAnchoredPosition({-25, 50});
  blue->GetRectTransform()->SetSizeDelta({10, 10});
  blue->AddComponent<Image>()->SetColor({0, 0, 1, 1});

  const Snapshot s = ui.render->Capture();
  EXPECT_EQ(s.PixelAt(15, 45), 0x00FF00FFu);  // green sprite
  EXPECT_EQ(s.PixelAt(25, 50), 0x0000FFFFu);  // the top canvas's blue
  const uint32_t g = s.PixelAt(75, 45);       // green in grey: equal channels, about 150
  EXPECT_EQ(g >> 24, (g >> 16) & 0xFF);
  EXPECT_EQ(g >> 24, (g >> 8) & 0xFF);
  // The usual luma weight for green, about 0.587, times 255 gives roughly 150.
  EXPECT_NEAR(double(g >> 24), 149, 2);
  const uint32_t f = s.PixelAt(50, 150);
  EXPECT_NEAR(double(f >> 24), 128, 2);  // half white over black
}

TEST(PixelTest, YuvPlanesDrawAsRgb) {
  orvo::test::UIFixture ui(100, 200);
  auto* raw = ui.Ui("Video", {0, 0}, {40, 40})->AddComponent<engine::RawImage>();
  using Tex = engine::Texture2D;
  auto* y = engine::Asset::Create<Tex>(8, 8, Tex::Format::R8);
  // Chroma planes are half the luma size on each side, 4 by 4 against 8 by 8, so the fills below
  // hold 16 and 64 bytes.
  auto* u = engine::Asset::Create<Tex>(4, 4, Tex::Format::R8);
  auto* v = engine::Asset::Create<Tex>(4, 4, Tex::Format::R8);
  // Pure red in BT.601 studio range: Y 81, U 90, V 240.
  std::vector<uint8_t> yp(64, 81), up(16, 90), vp(16, 240);
  y->UpdatePixels(yp);
  u->UpdatePixels(up);
  v->UpdatePixels(vp);
  raw->SetYuvPlanes(y, u, v);
  Snapshot s = ui.render->Capture();
  uint32_t p = s.PixelAt(50, 100);
  // Red works out as 1.164 × (81 - 16) + 1.596 × (240 - 128), about 254, with green and blue near
  // 0; the loose limits leave room for rounding.
  EXPECT_GT(p >> 24, 230u);
  EXPECT_LT((p >> 16) & 0xFF, 30u);
  EXPECT_LT((p >> 8) & 0xFF, 30u);
  // The next frame's planes are written into the same textures.
  std::vector<uint8_t> gy(64, 145), gu(16, 54), gv(16, 34);  // green
  y->UpdatePixels(gy);
  u->UpdatePixels(gu);
  v->UpdatePixels(gv);
  // The planes are not set on the image again: updating the textures' pixels must be enough for
  // the next capture.
  s = ui.render->Capture();
  p = s.PixelAt(50, 100);
  EXPECT_GT((p >> 16) & 0xFF, 230u);
  EXPECT_LT(p >> 24, 30u);
  // A U plane of another size than V is refused, and so is a fill of 16 bytes for a texture of 64.
  EXPECT_THROW(raw->SetYuvPlanes(y, y, v), std::invalid_argument);
  EXPECT_THROW(y->UpdatePixels(up), std::invalid_argument);
}

TEST(PixelTest, AMaskClipsItsChildrenAndHidesItsGraphicOnRequest) {
  orvo::test::UIFixture ui(100, 200);
  engine::GameObject* viewport = ui.Ui("Viewport", {0, 0}, {40, 40});
  viewport->AddComponent<Image>()->SetColor({0, 0, 1, 1});
  auto* mask = viewport->AddComponent<engine::Mask>();
  auto* item = ui.Ui("Item", {0, 20}, {20, 40}, viewport)->AddComponent<Image>();
  item->SetColor({1, 0, 0, 1});
  // The viewport spans rows 80 to 119 and the item rows 60 to 99, so only the item's rows 80 to 99
  // may show. Column 35 is in the viewport but left of the item.
  Snapshot s = ui.render->Capture();
  EXPECT_EQ(s.PixelAt(50, 85), 0xFF0000FFu);   // inside the mask
  EXPECT_EQ(s.PixelAt(50, 75), 0x000000FFu);   // above the mask: clipped
  EXPECT_EQ(s.PixelAt(35, 110), 0x0000FFFFu);  // the mask's own image
  mask->SetShowMaskGraphic(false);
  s = ui.render->Capture();
  EXPECT_EQ(s.PixelAt(35, 110), 0x000000FFu);
  EXPECT_EQ(s.PixelAt(50, 85), 0xFF0000FFu);
}

TEST(PixelTest, TheHighlightShaderLeavesItsBoundsClear) {
  orvo::test::UIFixture ui(100, 200);
  auto* dim = ui.Ui("Dim", {0, 0}, {100, 200})->AddComponent<Image>();
  dim->SetColor({1, 1, 1, 1});
  auto* material =
      engine::Asset::Create<engine::Material>(engine::Shader::Find("UI/GuideHighLight"));
  dim->SetMaterial(material);
  // The first two numbers are the hole's centre on the canvas, so (10, 20) is pixel (50 + 10, 100
  // - 20) = (60, 80).
  material->SetVector("_Bounds", {10, 20, 10, 5});
  const Snapshot s = ui.render->Capture();
  EXPECT_EQ(s.PixelAt(60, 80), 0x000000FFu);  // the hole's centre
  EXPECT_EQ(s.PixelAt(45, 80), 0xFFFFFFFFu);  // left of the hole
  EXPECT_EQ(s.PixelAt(60, 70), 0xFFFFFFFFu);  // above it
  // Zero bounds leave no hole, and the changed vector has to reach the next capture.
  material->SetVector("_Bounds", {0, 0, 0, 0});
  EXPECT_EQ(ui.render->Capture().PixelAt(60, 80), 0xFFFFFFFFu);
}

TEST(PixelTest, BadInputDrawsNothingForThatElementWithOneError) {
  std::vector<std::string> errors;
  // The sink writes to the local vector above, so it is taken off again before the ASSERT below,
  // which may leave the test early.
  engine::Console::SetSink([&errors](engine::Console::Kind kind, std::string_view line) {
    if (kind == engine::Console::Kind::Error) errors.emplace_back(line);
  });
  orvo::test::UIFixture ui(100, 200);
  // An image 100,000 pixels wide.
  auto* wide = ui.Ui("Wide", {0, 50}, {40, 40})->AddComponent<engine::RawImage>();
  wide->SetTexture(
      engine::Asset::Create<engine::Texture2D>(100000, 1, engine::Texture2D::Format::R8));
  // A material whose shader is not there.
  EXPECT_EQ(engine::Shader::Find("No/Such"), nullptr);
  auto* broken = ui.Ui("Broken", {0, -50}, {40, 40})->AddComponent<Image>();
  auto* material = engine::Asset::Create<engine::Material>();
  broken->SetMaterial(material);
  // A sprite destroyed under its image.
  auto* sprite = engine::Asset::Create<engine::Sprite>(*Solid(2, 2, 0xFFFFFFFF));
  auto* orphan = ui.Ui("Orphan", {30, 0}, {20, 20})->AddComponent<Image>();
  orphan->SetSprite(sprite);
  engine::Object::DestroyImmediate(sprite);
  // The second round must report nothing new. Invalidate forces the draw list to be built again,
  // since a kept list would not come back to the bad elements.
  for (int i = 0; i < 2; ++i) {
    const Snapshot s = ui.render->Capture();
    EXPECT_EQ(s.PixelAt(50, 50), 0x000000FFu);
    EXPECT_EQ(s.PixelAt(50, 150), 0x000000FFu);
    EXPECT_EQ(s.PixelAt(80, 100), 0x000000FFu);
    ui.render->Ui().Invalidate();
  }
  engine::Console::SetSink({});
  // One error comes from the failed shader lookup and one from each of the three bad elements.
  ASSERT_EQ(errors.size(), 4u);  // once each, not once a frame
  EXPECT_NE(errors[0].find("No/Such"), std::string::npos);
}

TEST(PixelTest, AStaticFrameKeepsItsDrawList) {
  orvo::test::UIFixture ui(100, 200);
  auto* image = ui.Ui("Red", {0, 0}, {20, 20})->AddComponent<Image>();
  ui.render->Capture();
  const uint64_t rebuilds = ui.render->Ui().Rebuilds();
  ui.render->Capture();
  // An unchanged scene must not raise the rebuild count, yet the colour and position changes below
  // must show in the next capture without an Invalidate call.
  EXPECT_EQ(ui.render->Ui().Rebuilds(), rebuilds);
  image->SetColor({0, 1, 0, 1});
  EXPECT_EQ(ui.render->Capture().PixelAt(50, 100), 0x00FF00FFu);
  image->GetGameObject()->GetRectTransform()->SetAnchoredPosition({30, 0});
  const Snapshot s = ui.render->Capture();
  EXPECT_EQ(s.PixelAt(80, 100), 0x00FF00FFu);
  EXPECT_EQ(s.PixelAt(50, 100), 0x000000FFu);
}

}  // namespace
