#include <gtest/gtest.h>

#include <cmath>

#include "engine/object/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransformUtility.h"
#include "render/UIFixture.h"

namespace {

using engine::CanvasScaler;
using engine::RectTransformUtility;
using engine::Vector2;
using engine::Vector3;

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
  EXPECT_THROW(scaler->SetReferenceResolution({0, 10}), std::invalid_argument);
}

TEST(CanvasTest, AnOverlayCanvasCoversTheScreenInCanvasUnits) {
  orvo::test::UIFixture ui(1080, 2400);
  auto* scaler = ui.canvasObject->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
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
  b->SetDepth(-1);
  c->SetTag("MainCamera");
  const std::vector<engine::Camera*> expected = {b, a, c};
  EXPECT_EQ(engine::Camera::AllCameras(), expected);
  EXPECT_EQ(engine::Camera::Main(), c);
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
  struct Case {
    Vector2 point;
    bool hit;
  } cases[] = {{{50, 115}, true}, {{50, 125}, false}, {{50, 140}, false}, {{95, 100}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(hit->IsHitAt(c.point), c.hit) << c.point.y;
  auto* group = viewport->AddComponent<engine::CanvasGroup>();
  group->SetBlocksRaycasts(false);
  EXPECT_FALSE(hit->IsHitAt({50, 115}));
  group->SetBlocksRaycasts(true);
  hit->SetRaycastTarget(false);
  EXPECT_FALSE(hit->IsHitAt({50, 115}));
}

}  // namespace
