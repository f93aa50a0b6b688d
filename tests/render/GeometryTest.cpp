/*
 * Checks the numbers behind the UI without drawing a pixel: canvas scale, screen-to-local
 * conversion, bounds, camera order, hit tests, image meshes and drawing order. Most tests build a
 * small tree through UIFixture, set properties and query the objects directly. After a change to
 * the canvas's scaler, render mode or screen size, FitToScreen or a player step has to run before
 * sizes are read. Canvas positions count from the screen centre with y up, so on a 100 by 200
 * screen canvas (10, 20) is screen (60, 120).
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/content/AssetError.h"
#include "engine/content/Sprite.h"
#include "engine/content/Texture2D.h"

#include "engine/object/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransformUtility.h"
#include "render/UIFixture.h"

namespace {

using engine::CanvasScaler;
using engine::RectTransformUtility;
using engine::Vector2;
using engine::Vector3;

// The table relies on the default reference of 720 by 1280. Match 0 divides the widths, 1080 / 720
// = 1.5, and match 1 the heights, 2400 / 1280 = 1.875. The last case has ratios 2 and 0.5: their
// geometric mean is 1, where a plain average would give 1.25.
TEST(CanvasScalerTest, ScaleFactorsForThreeScreenShapes) {
  struct Case {
    int w, h;
    float match;
    float expected;
  } cases[] = {
      {720, 1280, 0, 1.0f},     // the design resolution
      {1080, 2400, 0, 1.5f},    // a taller phone, matching width
      {1080, 2400, 1, 1.875f},  // the same, matching height
      {1536, 2048, 1, 1.6f},    // a tablet, matching height
      {1440, 640, 0.5f, 1.0f},  // twice as wide, half as tall: the blend keeps 1
  };
  orvo::test::UIFixture ui;
  auto* scaler = ui.canvasObject->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  for (const Case& c : cases) {
    scaler->SetMatchWidthOrHeight(c.match);
    EXPECT_NEAR(scaler->ComputeScaleFactor(c.w, c.h), c.expected, 1e-4) << c.w << "x" << c.h;
  }
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ConstantPixelSize);
  scaler->SetScaleFactor(2);
  EXPECT_EQ(scaler->ComputeScaleFactor(1080, 2400), 2);
  // The reference sides divide the screen's, so a zero width is refused when it is set, before any
  // factor is computed.
  EXPECT_THROW(scaler->SetReferenceResolution({0, 10}), std::invalid_argument);
}

TEST(CanvasTest, AnOverlayCanvasCoversTheScreenInCanvasUnits) {
  orvo::test::UIFixture ui(1080, 2400);
  auto* scaler = ui.canvasObject->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
  // The scaler was added after the fixture made the canvas and no player step follows, so the fit
  // is run by hand. The canvas then measures 1080 / 1.5 = 720 by 2400 / 1.5 = 1600 units.
  ui.canvas->FitToScreen();
  EXPECT_NEAR(ui.canvas->ScaleFactor(), 1.5f, 1e-4);
  const engine::Rect r = ui.canvasObject->GetRectTransform()->GetRect();
  EXPECT_NEAR(r.width, 720, 1e-3);
  EXPECT_NEAR(r.height, 1600, 1e-3);
  // The canvas's top-right corner is the screen's.
  const auto corners = ui.canvasObject->GetRectTransform()->GetWorldCorners();
  EXPECT_NEAR(corners[2].x, 1080, 1e-2);
  EXPECT_NEAR(corners[2].y, 2400, 1e-2);
}

TEST(RectTransformUtilityTest, ScreenPointToLocalPointWithAndWithoutACamera) {
  orvo::test::UIFixture ui(100, 200);
  engine::GameObject* box = ui.Ui("Box", {10, 20}, {40, 60});
  const engine::RectTransform& rect = *box->GetRectTransform();
  struct Case {
    Vector2 screen;
    Vector2 local;
    bool inside;
  } overlay[] = {
      {{60, 120}, {0, 0}, true},     // the centre: the screen centre (50, 100) + (10, 20)
      {{40, 90}, {-20, -30}, true},  // the bottom-left corner, edges included
      {{80, 150}, {20, 30}, true},   // the top-right corner
      {{81, 120}, {21, 0}, false},   // one pixel right of the box
  };
  // The conversion also succeeds for the point outside the box and reports where it lies, (21, 0)
  // from the centre; only the second call tells inside from outside.
  for (const Case& c : overlay) {
    Vector2 local;
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, c.screen, nullptr, local));
    EXPECT_NEAR(local.x, c.local.x, 1e-3);
    EXPECT_NEAR(local.y, c.local.y, 1e-3);
    EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(rect, c.screen, nullptr),
              c.inside);
  }

  // Through an orthographic camera showing 10 units of height on 200 pixels: 20 pixels a unit.
  engine::GameObject* cameraObject = engine::GameObject::Create("UICamera");
  auto* camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetOrthographicSize(5);
  cameraObject->GetTransform()->SetPosition({0, 0, -10});
  ui.canvas->SetRenderMode(engine::RenderMode::ScreenSpaceCamera);
  ui.canvas->SetWorldCamera(camera);
  ui.canvas->SetPlaneDistance(10);
  // Fitting puts the canvas plane 10 units in front of the camera at z -10, which is z 0. The
  // canvas is also scaled to the camera's view, so the box keeps its place on screen and the same
  // points serve again.
  ui.canvas->FitToScreen();
  EXPECT_NEAR(ui.canvasObject->GetTransform()->Position().z, 0, 1e-4);
  for (const Case& c : overlay) {
    Vector2 local;
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, c.screen, camera, local));
    EXPECT_NEAR(local.x, c.local.x, 1e-2);
    EXPECT_NEAR(local.y, c.local.y, 1e-2);
  }
  // A plane seen edge-on gives no point.
  box->GetTransform()->SetLocalRotation(engine::Quaternion::Euler(0, 90, 0));
  // The odd starting value shows that a failed conversion leaves the output as it was, so a caller
  // must check the result before using the point.
  Vector2 unused{7, 7};
  EXPECT_FALSE(
      RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, {60, 120}, camera, unused));
  EXPECT_EQ(unused, (Vector2{7, 7}));
}

TEST(RectTransformUtilityTest, RelativeBoundsOfADescendant) {
  orvo::test::UIFixture ui;
  engine::GameObject* window = ui.Ui("Window", {0, 0}, {100, 200});
  engine::GameObject* panel = ui.Ui("Panel", {10, 0}, {50, 50}, window);
  engine::GameObject* button = ui.Ui("Button", {5, 40}, {20, 10}, panel);
  // The bounds are in the window's space, so the offsets add on the way up: 5 + 10 = 15 across and
  // 40 + 0 = 40 up. The extents are half the button's 20 by 10.
  const engine::Bounds b = RectTransformUtility::CalculateRelativeRectTransformBounds(
      *window->GetTransform(), *button->GetRectTransform());
  EXPECT_NEAR(b.center.x, 15, 1e-3);
  EXPECT_NEAR(b.center.y, 40, 1e-3);
  EXPECT_NEAR(b.extents.x, 10, 1e-3);
  EXPECT_NEAR(b.extents.y, 5, 1e-3);
  EXPECT_TRUE(b.Contains({25, 45, 0}));  // inclusive on the faces
  EXPECT_FALSE(b.Contains({25.1f, 45, 0}));
  EXPECT_TRUE(engine::Bounds{}.Contains({0, 0, 0}));  // a zero box holds its centre
}

TEST(CameraTest, CamerasInDepthOrderAndTheMainCameraByTag) {
  orvo::test::TestPlayer player;
  auto* a = engine::GameObject::Create("A")->AddComponent<engine::Camera>();
  auto* b = engine::GameObject::Create("B")->AddComponent<engine::Camera>();
  auto* c = engine::GameObject::Create("C")->AddComponent<engine::Camera>();
  // A lower depth comes first, so B moves ahead; A and C share the default depth and stay in
  // creation order.
  b->SetDepth(-1);
  c->SetTag("MainCamera");
  const std::vector<engine::Camera*> expected = {b, a, c};
  EXPECT_EQ(engine::Camera::AllCameras(), expected);
  EXPECT_EQ(engine::Camera::Main(), c);
  // With the tagged camera disabled there is no main camera: the lookup does not fall back to A or
  // B, so callers must expect null.
  c->SetEnabled(false);
  EXPECT_EQ(engine::Camera::Main(), nullptr);
  EXPECT_THROW(a->SetOrthographicSize(0), std::invalid_argument);
}

TEST(GraphicTest, HitTestsFollowRectMasksGroupsAndRaycastTarget) {
  orvo::test::UIFixture ui(100, 200);
  engine::GameObject* viewport = ui.Ui("Viewport", {0, 0}, {40, 40});
  viewport->AddComponent<engine::RectMask>();
  engine::GameObject* item = ui.Ui("Item", {0, 30}, {40, 40}, viewport);  // half outside
  auto* hit = item->AddComponent<engine::EmptyGraphic>();
  // On screen the viewport covers y 80 to 120 and the item y 110 to 150, so the item can be hit
  // only between 110 and 120. The points at 125 and 140 are on the item but masked off; (95, 100)
  // misses both.
  struct Case {
    Vector2 point;
    bool hit;
  } cases[] = {{{50, 115}, true}, {{50, 125}, false}, {{50, 140}, false}, {{95, 100}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(hit->IsHitAt(c.point), c.hit) << c.point.y;
  auto* group = viewport->AddComponent<engine::CanvasGroup>();
  group->SetBlocksRaycasts(false);
  EXPECT_FALSE(hit->IsHitAt({50, 115}));
  // Blocking is switched back on so that the raycast target flag is the one remaining reason for a
  // miss.
  group->SetBlocksRaycasts(true);
  hit->SetRaycastTarget(false);
  EXPECT_FALSE(hit->IsHitAt({50, 115}));
}

}  // namespace

namespace {

// The mesh an image builds for its rectangle, as sorted distinct vertex positions.
std::vector<std::pair<float, float>> Positions(engine::Image& image) {
  struct Probe : engine::Image {
    using engine::Image::OnPopulateMesh;
  };
  engine::Mesh mesh;
  static_cast<Probe&>(image).OnPopulateMesh(mesh,
                                            image.GetGameObject()->GetRectTransform()->GetRect());
  std::vector<std::pair<float, float>> out;
  // Rounded to a thousandth: the fans' trigonometry leaves a few millionths on straight edges.
  const auto round = [](float f) { return std::round(f * 1000) / 1000 + 0.0f; };
  for (const engine::MeshVertex& v : mesh.Vertices())
    out.emplace_back(round(v.position.x), round(v.position.y));
  // Sorting comes first because unique drops only neighbouring duplicates. It also gives the
  // order, by x and then y, in which the expected tables are written.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// Makes an opaque white sprite, four bytes of 255 a pixel. At the default 100 pixels per unit a
// sprite pixel is one canvas unit.
engine::Sprite* Sprite(int w, int h, float ppu = 100) {
  auto* t = engine::Asset::Create<engine::Texture2D>(
      w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 255));
  auto* s = engine::Asset::Create<engine::Sprite>(*t);
  s->SetPixelsPerUnit(ppu);
  return s;
}

TEST(ImageMeshTest, SlicedKeepsTheBorderAndShrinksItWhenTooSmall) {
  orvo::test::UIFixture ui;
  auto* image = ui.Ui("Panel", {0, 0}, {100, 60})->AddComponent<engine::Image>();
  engine::Sprite* sprite = Sprite(30, 30);
  sprite->SetBorder({10, 5, 10, 5});
  image->SetSprite(sprite);
  image->SetType(engine::Image::Type::Sliced);
  struct Case {
    engine::Vector2 size;
    float ppu;
    std::vector<float> xs, ys;
  } cases[] = {
      {{100, 60}, 100, {-50, -40, 40, 50}, {-30, -25, 25, 30}},
      {{100, 60}, 200, {-50, -45, 45, 50}, {-30, -27.5f, 27.5f, 30}},  // half-size borders
      {{10, 60}, 100, {-5, 0, 5}, {-30, -25, 25, 30}},                 // borders meet mid-way
  };
  // The borders, 10 pixels at the sides and 5 at top and bottom, scale by 100 / pixels per unit,
  // so at 200 the cut lines move to 50 - 5 = 45 and 30 - 2.5 = 27.5. A width of 10 cannot hold 10
  // + 10, so the side borders shrink to 5 and meet at 0, while the y axis keeps its full borders.
  for (const Case& c : cases) {
    image->GetGameObject()->GetRectTransform()->SetSizeDelta(c.size);
    sprite->SetPixelsPerUnit(c.ppu);
    std::vector<float> xs, ys;
    for (const auto& [x, y] : Positions(*image)) {
      if (std::find(xs.begin(), xs.end(), x) == xs.end()) xs.push_back(x);
      if (std::find(ys.begin(), ys.end(), y) == ys.end()) ys.push_back(y);
    }
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(xs, c.xs) << c.size.x << " " << c.ppu;
    EXPECT_EQ(ys, c.ys) << c.size.x << " " << c.ppu;
  }
  // Borders of 20 + 20 exceed the sprite's own 30 pixels and are refused, whereas a rectangle that
  // is too small only shrinks them.
  EXPECT_THROW(sprite->SetBorder({20, 0, 20, 0}), engine::AssetError);
}

TEST(ImageMeshTest, FilledImagesCoverTheirShare) {
  orvo::test::UIFixture ui;
  auto* image = ui.Ui("Bar", {0, 0}, {100, 40})->AddComponent<engine::Image>();
  image->SetType(engine::Image::Type::Filled);
  using M = engine::Image::FillMethod;
  // The bar is 100 by 40 around its centre and has no sprite, so filling must work without one.
  // Horizontal 0.25 covers 25 units, from the left for origin 0 (-50 to -25) and from the right
  // for origin 1. Vertical origin 1 starts at the top, so half leaves y 0 to 20.
  struct Case {
    M method;
    int origin;
    float amount;
    std::vector<std::pair<float, float>> positions;
  } cases[] = {
      {M::Horizontal, 0, 0.25f, {{-50, -20}, {-50, 20}, {-25, -20}, {-25, 20}}},
      {M::Horizontal, 1, 0.25f, {{25, -20}, {25, 20}, {50, -20}, {50, 20}}},
      {M::Vertical, 1, 0.5f, {{-50, 0}, {-50, 20}, {50, 0}, {50, 20}}},
      // A quarter turn clockwise from the bottom around the centre: the bottom-left quarter.
      {M::Radial360, 0, 0.25f, {{-50, -20}, {-50, 0}, {0, -20}, {0, 0}}},
      {M::Radial90, 0, 1.0f, {{-50, -20}, {-50, 20}, {50, -20}, {50, 20}}},
      {M::Radial180, 0, 0.5f, {{-50, -20}, {-50, 20}, {0, -20}, {0, 20}}},
  };
  for (const Case& c : cases) {
    image->SetFillMethod(c.method);
    image->SetFillOrigin(c.origin);
    image->SetFillAmount(c.amount);
    const auto got = Positions(*image);
    // A wrong count has to stop the test, since the loop below indexes the expected list by the
    // mesh's size.
    ASSERT_EQ(got.size(), c.positions.size()) << int(c.method) << " " << c.origin;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].first, c.positions[i].first, 1e-3) << int(c.method);
      EXPECT_NEAR(got[i].second, c.positions[i].second, 1e-3) << int(c.method);
    }
  }
  image->SetFillAmount(0);
  EXPECT_TRUE(Positions(*image).empty());
}

TEST(ImageMeshTest, NativeSizeFollowsPixelsPerUnitAndTilesAreBounded) {
  orvo::test::UIFixture ui;
  auto* image = ui.Ui("Icon", {0, 0}, {10, 10})->AddComponent<engine::Image>();
  image->SetSprite(Sprite(64, 32, 200));
  // Native size is pixels times 100 / pixels per unit: 64 × 100 / 200 = 32 by 32 × 100 / 200 = 16.
  image->SetNativeSize();
  EXPECT_EQ(image->GetGameObject()->GetRectTransform()->GetRect().Size(), (Vector2{32, 16}));
  // A one-pixel sprite tiled over a huge rectangle stays a bounded mesh.
  image->SetSprite(Sprite(1, 1));
  image->SetType(engine::Image::Type::Tiled);
  image->GetGameObject()->GetRectTransform()->SetSizeDelta({100000, 100000});
  // One tile a unit would need 100,000 × 100,000 tiles; the limit allows 16,384 quads of four
  // corners. The helper merges shared corners, so this counts distinct positions.
  EXPECT_LE(Positions(*image).size(), size_t(4 * 16384));
}

}  // namespace

namespace {

TEST(CanvasTest, GraphicsInDrawingOrderAndCanvasesRefitHeadless) {
  orvo::test::UIFixture ui(100, 200);
  auto* a = ui.Ui("A", {0, 0}, {10, 10})->AddComponent<engine::EmptyGraphic>();
  engine::GameObject* group = ui.Ui("Group", {0, 0}, {10, 10});
  auto* b = ui.Ui("B", {0, 0}, {10, 10}, group)->AddComponent<engine::EmptyGraphic>();
  engine::GameObject* popup = ui.Ui("Popup", {0, 0}, {10, 10});
  auto* nested = popup->AddComponent<engine::Canvas>();
  auto* c = ui.Ui("C", {0, 0}, {10, 10}, popup)->AddComponent<engine::EmptyGraphic>();
  auto* d = ui.Ui("D", {0, 0}, {10, 10})->AddComponent<engine::EmptyGraphic>();
  std::vector<engine::Graphic*> order;
  // Graphics come out depth first in sibling order, and a nested canvas without its own sorting is
  // walked as part of its parent, which puts C between B and D.
  ui.canvas->CollectGraphics(order);
  EXPECT_EQ(order, (std::vector<engine::Graphic*>{a, b, c, d}));
  // A nested canvas that sorts by itself draws (and is hit-tested) in its own place.
  nested->SetOverrideSorting(true);
  nested->SetSortingOrder(3);
  order.clear();
  ui.canvas->CollectGraphics(order);
  // C now belongs to the popup's own canvas and leaves the root's list. The active canvases follow
  // sorting order, so the popup's 3 comes after the root.
  EXPECT_EQ(order, (std::vector<engine::Graphic*>{a, b, d}));
  EXPECT_EQ(engine::Canvas::ActiveCanvases(), (std::vector<engine::Canvas*>{ui.canvas, nested}));
  // A headless run with nothing drawn still fits its canvases to a new screen size.
  ui.player->ScreenValues().width = 300;
  // No capture is made, so the step alone has to refit the canvas. A sits at the canvas centre,
  // which moves from x 50 to 300 / 2 = 150.
  ui.player->Step();
  EXPECT_NEAR(ui.canvasObject->GetRectTransform()->GetRect().width, 300, 1e-3);
  EXPECT_TRUE(a->IsHitAt({150, 100}));
}

}  // namespace
