// Screen fitting on the three screen shapes that matter: the design 720 × 1280, a taller phone
// 1080 × 2400 and a tablet 1536 × 2048.
#include <gtest/gtest.h>

#include <string>

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "support/TestPlayer.h"
#include "ui/CanvasScalerMatch.h"
#include "ui/OVExtendScreen.h"
#include "ui/UIBlock.h"

namespace {

using engine::GameObject;
using engine::Image;
using engine::Vector2;
using engine::Vector3;
using Orvo::CanvasScalerMatch;
using Orvo::OVExtendScreen;

// One screen size and the fit expected for it. With match 0 the scale is width / 720, with match 1
// it is height / 1280. blockHeight is in design units and margin in screen pixels; vertical means
// the screen is at least as tall in proportion as the design.
struct Shape {
  int width, height;
  float match, scaleFactor, blockHeight, margin;
  bool vertical;
};
// 1080 × 2400 scales by 1080 / 720 = 1.5, so it is 2400 / 1.5 = 1600 units tall. 1536 × 2048
// scales by 2048 / 1280 = 1.6; the design then covers 720 × 1.6 = 1152 pixels, leaving (1536 -
// 1152) / 2 = 192 on each side.
const Shape kShapes[] = {
    {720, 1280, 0, 1, 1280, 0, true},         // the design: as tall as the reference
    {1080, 2400, 0, 1.5f, 1600, 0, true},     // taller: match the width, taller blocks
    {1536, 2048, 1, 1.6f, 1280, 192, false},  // wider: match the height, side bars of 192
};

// Every element starts 50 × 300, so a test can tell a width that was rewritten from one left
// alone, and can see that the height was kept. A null parent leaves the object a root.
GameObject* Ui(const std::string& name, GameObject* parent) {
  GameObject* o = GameObject::Create(name, GameObject::TransformKind::Rect);
  if (parent != nullptr) o->GetTransform()->SetParent(parent->GetTransform(), false);
  o->GetRectTransform()->SetSizeDelta({50, 300});
  return o;
}

// Checks the arithmetic alone, with no player or scene objects.
TEST(CanvasScalerMatchTest, TheFactorsOfEachScreenShape) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    const CanvasScalerMatch::Fit fit = CanvasScalerMatch::Compute({720, 1280}, s.width, s.height);
    EXPECT_EQ(fit.match, s.match);
    EXPECT_EQ(fit.vertical, s.vertical);
    EXPECT_NEAR(fit.margin, s.margin, 1e-3);
    // The wide shape's block height is not compared here; the next test reads it from UIBlock
    // instead.
    if (s.vertical) {
      EXPECT_NEAR(fit.blockHeight, s.blockHeight, 1e-3);
    }
  }
}

TEST(CanvasScalerMatchTest, CreationFitsTheCanvasTheBlockHeightAndTheLetterboxBars) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
    // The block height is static and outlives the player, so without this reset the 1600 of the
    // tall phone would carry over into the tablet's pass.
    Orvo::UIBlock::SetBlockHeight(Orvo::UIBlock::kDefaultBlockHeight);
    orvo::test::TestPlayer player;
    player->ScreenValues().width = s.width;
    player->ScreenValues().height = s.height;
    GameObject* root = Ui("UIRoot", nullptr);
    root->AddComponent<engine::Canvas>();
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->SetReferenceResolution({720, 1280});
    // Neither 0 nor 1, so the match read back below can only have been written by the fitting.
    scaler->SetMatchWidthOrHeight(0.5f);
    GameObject* v = Ui("FitCanvasV", root);
    Image* top = Ui("Top", v)->AddComponent<Image>();
    Image* bottom = Ui("Bottom", v)->AddComponent<Image>();
    GameObject* h = Ui("FitCanvasH", root);
    Image* left = Ui("Left", h)->AddComponent<Image>();
    Image* right = Ui("Right", h)->AddComponent<Image>();
    Image* other = Ui("Other", h)->AddComponent<Image>();
    // An inactive bar is left alone.
    GameObject* hidden = Ui("Left", h);
    // Shares its name and parent with the active left bar, so only its inactive state sets it
    // apart.
    Image* hiddenLeft = hidden->AddComponent<Image>();
    hidden->SetActive(false);

    // Added last, once the screen size, the scaler and the bars it works on are in place.
    root->AddComponent<CanvasScalerMatch>();
    player.Frames(1);
    EXPECT_EQ(scaler->UiScaleMode(), engine::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    EXPECT_EQ(scaler->MatchWidthOrHeight(), s.match);
    EXPECT_NEAR(scaler->ComputeScaleFactor(s.width, s.height), s.scaleFactor, 1e-4);
    EXPECT_NEAR(Orvo::UIBlock::BlockHeight(), s.blockHeight, 1e-3);
    EXPECT_EQ(top->Enabled(), s.vertical);
    EXPECT_EQ(bottom->Enabled(), s.vertical);
    EXPECT_EQ(left->Enabled(), !s.vertical);
    EXPECT_EQ(right->Enabled(), !s.vertical);
    EXPECT_TRUE(other->Enabled());
    // On the two vertical shapes the margin is 0, so the disabled bar still goes from 50 to 0
    // wide.
    EXPECT_NEAR(left->GetRectTransform()->SizeDelta().x, s.margin, 1e-3);
    EXPECT_EQ(left->GetRectTransform()->SizeDelta().y, 300);
    EXPECT_EQ(other->GetRectTransform()->SizeDelta().x, 50);
    EXPECT_EQ(hiddenLeft->GetRectTransform()->SizeDelta().x, 50);
  }
  // Leaves the static at its default for later tests; the next one compares against it without
  // setting it.
  Orvo::UIBlock::SetBlockHeight(Orvo::UIBlock::kDefaultBlockHeight);
}

// Uses the tall screen on purpose: a fit there would raise the block height to 1600, so an
// unchanged default shows that none was applied.
TEST(CanvasScalerMatchTest, WithoutAScalerOrBarsNothingHappens) {
  orvo::test::TestPlayer player;
  player->ScreenValues().width = 1080;
  player->ScreenValues().height = 2400;
  GameObject* root = Ui("UIRoot", nullptr);
  auto* match = root->AddComponent<CanvasScalerMatch>();
  EXPECT_EQ(match->Scaler(), nullptr);
  EXPECT_EQ(Orvo::UIBlock::BlockHeight(), Orvo::UIBlock::kDefaultBlockHeight);
}

TEST(OVExtendScreenTest, EveryDirectionOnTheThreeShapes) {
  // A direction, a screen and the element's expected state. On the tall phone Top gives y 20 + 160
  // = 180 and Bottom 20 - 160 = -140, while Left and Right keep x because the width already
  // matches. Full scales by 1600 / 1280 = 1.25; FullNoScale replaces the size instead.
  struct Case {
    OVExtendScreen::ExtendDir dir;
    int width, height;
    Vector3 position, scale;
    Vector2 size;
  };
  using D = OVExtendScreen::ExtendDir;
  const Vector3 one{1, 1, 1};
  const Vector3 at{10, 20, 7};  // where the element starts
  const Vector2 size{100, 50};
  // On 1080 × 2400 the screen is 1600 design units tall: 160 more above and below.
  const Case cases[] = {
      {D::Top, 1080, 2400, {10, 180, 0}, one, size},
      {D::Bottom, 1080, 2400, {10, -140, 0}, one, size},
      {D::Left, 1080, 2400, {10, 20, 0}, one, size},
      {D::Right, 1080, 2400, {10, 20, 0}, one, size},
      {D::Full, 1080, 2400, at, {1.25f, 1.25f, 1.25f}, size},
      {D::FullNoScale, 1080, 2400, at, one, {720, 1600}},
      {D::Top, 720, 1280, {10, 20, 0}, one, size},  // as tall: nothing to add, z still 0
      {D::Full, 720, 1280, at, one, size},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.dir)) + " on " + std::to_string(c.width));
    orvo::test::TestPlayer player;
    player->ScreenValues().width = c.width;
    player->ScreenValues().height = c.height;
    GameObject* o = Ui("Element", nullptr);
    o->GetRectTransform()->SetSizeDelta(size);
    o->GetRectTransform()->SetLocalPosition(at);
    // Authored fields are set before the component wakes; an inactive object wakes when shown.
    o->SetActive(false);
    auto* extend = o->AddComponent<OVExtendScreen>();
    extend->extendDir = c.dir;
    // The element is extended during this activation, as its values are read next without running
    // a frame.
    o->SetActive(true);
    const Vector3 p = o->GetRectTransform()->LocalPosition();
    EXPECT_NEAR(p.x, c.position.x, 1e-3);
    EXPECT_NEAR(p.y, c.position.y, 1e-3);
    EXPECT_NEAR(p.z, c.position.z, 1e-3);
    EXPECT_NEAR(o->GetRectTransform()->LocalScale().x, c.scale.x, 1e-4);
    EXPECT_NEAR(o->GetRectTransform()->LocalScale().z, c.scale.z, 1e-4);
    EXPECT_NEAR(o->GetRectTransform()->SizeDelta().x, c.size.x, 1e-3);
    EXPECT_NEAR(o->GetRectTransform()->SizeDelta().y, c.size.y, 1e-3);
  }
  // A wider screen changes nothing, whatever the direction.
  for (int dir = 0; dir <= 5; ++dir) {
    orvo::test::TestPlayer player;
    GameObject* o = Ui("Element", nullptr);
    o->GetRectTransform()->SetLocalPosition(at);
    o->SetActive(false);
    auto* extend = o->AddComponent<OVExtendScreen>();
    extend->extendDir = static_cast<D>(dir);
    // Called directly with the wide size, because the object stays inactive and the player's
    // screen was not set.
    extend->Extend(1536, 2048);
    // An exact comparison, so z must stay 7 too, unlike the equally tall screen above, where Top
    // sets it to 0.
    EXPECT_EQ(o->GetRectTransform()->LocalPosition(), at);
    EXPECT_EQ(o->GetRectTransform()->LocalScale(), one);
  }
}

}  // namespace
