// Widgets whose look is the point, drawn off-screen and compared with stored pictures. After a
// deliberate change to how they draw, regenerate the pictures with
//   ORVO_WRITE_REFERENCES=1 build/default/bin/orvo_ui_tests --gtest_filter='WidgetSnapshot*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/events/PointerEventData.h"
#include "engine/render/Snapshot.h"
#include "engine/ui/Image.h"
#include "render/UIFixture.h"
#include "ui/ButtonEffect.h"
#include "ui/FrameImage.h"
#include "ui/OVSlider.h"
#include "ui/UIDragListener.h"
#include "ui/WidgetFixture.h"

namespace {

namespace fs = std::filesystem;
using engine::GameObject;
using engine::Image;
using engine::Snapshot;
using engine::Vector2;

const fs::path kReferences = fs::path(ORVO_SOURCE_DIR) / "tests/ui/reference";

void ExpectLooksLike(orvo::test::UIFixture& ui, const std::string& name) {
  const Snapshot shot = ui.render->Capture();
  const fs::path reference = kReferences / (name + ".png");
  if (std::getenv("ORVO_WRITE_REFERENCES") != nullptr) {
    fs::create_directories(kReferences);
    shot.WritePng(reference.string());
  }
  ASSERT_TRUE(fs::exists(reference)) << reference;
  const Snapshot expected = Snapshot::ReadPng(reference.string());
  ASSERT_EQ(shot.width, expected.width);
  ASSERT_EQ(shot.height, expected.height);
  EXPECT_EQ(shot.CountDifferences(expected, 4), 0u) << name;
}

Image* Colored(orvo::test::UIFixture& ui, const std::string& name, Vector2 centre, Vector2 size,
               engine::Color color, GameObject* parent = nullptr) {
  Image* image = ui.Ui(name, centre, size, parent)->AddComponent<Image>();
  image->SetColor(color);
  return image;
}

// A grey track 120 wide with a green fill growing from its left edge and a white handle, set to
// 0.25 and then dragged 45 units right: the fill covers 60% of the track.
TEST(WidgetSnapshot, ASlidersFillFollowsItsHandle) {
  orvo::test::UIFixture ui(160, 80);
  Image* track = Colored(ui, "Track", {0, 0}, {120, 16}, {0.3f, 0.3f, 0.3f, 1});
  Image* fill = Colored(ui, "Fill", {0, 0}, {0, 16}, {0.1f, 0.8f, 0.2f, 1}, track->GetGameObject());
  Image* handle = Colored(ui, "Handle", {0, 0}, {8, 32}, {1, 1, 1, 1}, track->GetGameObject());
  for (Image* part : {fill, handle}) {
    engine::RectTransform* r = part->GetRectTransform();
    r->SetAnchorMin({0, 0.5f});
    r->SetAnchorMax({0, 0.5f});
  }
  fill->GetRectTransform()->SetPivot({0, 0.5f});
  auto* listener = handle->GetGameObject()->AddComponent<Orvo::UIDragListener>();
  auto* slider =
      orvo::test::Authored<Orvo::OVSlider>(track->GetGameObject(), [&](Orvo::OVSlider& s) {
        s.slide = listener;
        s.mask = fill->GetRectTransform();
        s.slideLength = 120;
      });
  slider->SetSlideValue(0.25f);
  engine::PointerEventData drag;
  drag.delta = {42, 0};
  listener->OnDrag(drag);
  EXPECT_FLOAT_EQ(slider->GetSlideValue(), 0.6f);
  ExpectLooksLike(ui, "slider");
}

// Red, green, blue frames of 0.25 s: after two intervals the third shows.
TEST(WidgetSnapshot, TheFrameAnimationShowsItsThirdFrame) {
  orvo::test::UIFixture ui(80, 80);
  Image* image = Colored(ui, "Coin", {0, 0}, {48, 48}, {1, 1, 1, 1});
  auto* frames =
      orvo::test::Authored<Orvo::FrameImage>(image->GetGameObject(), [](Orvo::FrameImage& f) {
        f.interval = 0.25f;
        for (uint32_t c : {0xE02020FFu, 0x20C040FFu, 0x3050E0FFu})
          f.frames.emplace_back(orvo::test::SolidSprite(c));
      });
  frames->StartAni();
  // 0.25 s steps of the fixture's frames are 1/30 s: 16 frames pass two intervals, not three.
  ui.player.Frames(16);
  ExpectLooksLike(ui, "frame-image");
}

// Two buttons side by side, the right one pressed: it shrinks to 80% around its centre.
TEST(WidgetSnapshot, APressedButtonShrinks) {
  orvo::test::UIFixture ui(160, 80);
  ButtonEffect* effects[2] = {};
  for (int i = 0; i < 2; ++i) {
    Image* button = Colored(ui, "Button" + std::to_string(i), {i == 0 ? -40.0f : 40.0f, 0},
                            {60, 40}, {0.95f, 0.6f, 0.1f, 1});
    effects[i] = orvo::test::Authored<ButtonEffect>(
        button->GetGameObject(), [](ButtonEffect& e) { e.m_MaxScaleRatio = 0.8f; });
  }
  engine::PointerEventData press;
  effects[1]->OnPointerDown(press);
  ExpectLooksLike(ui, "button-effect");
}

}  // namespace
