/*
 * Checks that a slider turns handle drags into a value from 0 to 1 and keeps handle, fill and
 * callback in step with it. All but the last test build the Slider fixture, whose Drag feeds a
 * delta straight into the handle's UIDragListener; from there it reaches the OVSlider, which
 * clamps the value, places the handle, sizes the fill and calls the registered callback. The last
 * test sends pointer input through the event system instead. Handle and fill must be laid out
 * before the slider is created, because it takes the handle's y and the fill's height from them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/events/EventFixture.h"
#include "engine/events/PointerEventData.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "ui/OVSlider.h"
#include "ui/UIDragListener.h"
#include "ui/WidgetFixture.h"

namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using Orvo::OVSlider;
using Orvo::UIDragListener;

// A slider whose handle starts at anchored (10, 5) and runs 200 units from x = 10, over a fill
// 20 units high.
struct Slider {
  // Declared first so that it is constructed before the members below, whose initialisers already
  // create game objects.
  orvo::test::TestPlayer player;
  GameObject* root = GameObject::Create("Slider", GameObject::TransformKind::Rect);
  GameObject* handle = GameObject::Create("Handle", GameObject::TransformKind::Rect);
  GameObject* fill = GameObject::Create("Fill", GameObject::TransformKind::Rect);
  UIDragListener* listener = handle->AddComponent<UIDragListener>();
  OVSlider* slider = nullptr;
  std::vector<float> heard;

  // Without a handle only s.slide stays unset; the handle object and its listener still exist, so
  // a test can drag them and see that the slider does not react.
  explicit Slider(bool withHandle = true, bool canDrag = true) {
    handle->GetTransform()->SetParent(root->GetTransform(), false);
    fill->GetTransform()->SetParent(root->GetTransform(), false);
    Handle().SetAnchoredPosition({10, 5});
    // The width of 37 is a leftover that creation has to replace with 0, while the height of 20 is
    // kept.
    Fill().SetSizeDelta({37, 20});
    slider = orvo::test::Authored<OVSlider>(root, [&](OVSlider& s) {
      if (withHandle) s.slide = listener;
      s.mask = &Fill();
      s.canDrag = canDrag;
      s.slideFrom = 10;
      s.slideLength = 200;
    });
    // The callback captures this, so a Slider must stay where it was built; a copy would still
    // record into the first one's heard.
    slider->RegisterEvent(std::function<void(float)>([this](float v) { heard.push_back(v); }));
  }
  RectTransform& Handle() { return *handle->GetRectTransform(); }
  RectTransform& Fill() { return *fill->GetRectTransform(); }
  void Drag(float dx) {
    engine::PointerEventData data;
    data.delta = {dx, 0};
    listener->OnDrag(data);
  }
};

TEST(OVSliderTest, DragsMoveTheHandleAndFillAndReachTheScript) {
  struct Step {
    float start;  // value set first
    float dx;     // one drag step
    float value, handleX, fillWidth;
  };
  // The value is start + dx / 200, limited to 0..1; the handle sits at 10 + 200 * value and the
  // fill is 200 * value wide. In the second row 0.25 + 100 / 200 = 0.75, which gives 160 and 150.
  const std::vector<Step> steps = {
      {0, 50, 0.25f, 60, 50},     {0.25f, 100, 0.75f, 160, 150},
      {0.75f, 500, 1, 210, 200},  // past the right end
      {1, 10, 1, 210, 200},       // still heard, unchanged
      {0.5f, -500, 0, 10, 0},     // past the left end
      {0.5f, -50, 0.25f, 60, 50},
  };
  for (const Step& s : steps) {
    Slider t;
    t.slider->SetSlideValue(s.start);
    t.Drag(s.dx);
    SCOPED_TRACE(std::to_string(s.start) + " + " + std::to_string(s.dx));
    EXPECT_FLOAT_EQ(t.slider->GetSlideValue(), s.value);
    EXPECT_FLOAT_EQ(t.Handle().AnchoredPosition().x, s.handleX);
    EXPECT_FLOAT_EQ(t.Handle().AnchoredPosition().y, 5);
    EXPECT_EQ(t.Fill().SizeDelta(), Vector2(s.fillWidth, 20));
    // Exactly one entry: a drag step calls back once with the clamped value, even when nothing
    // changed, and the SetSlideValue before it adds none.
    EXPECT_EQ(t.heard, std::vector<float>{s.value});
  }
}

TEST(OVSliderTest, CreationHooksTheHandleAndStartsAtZero) {
  Slider t;
  EXPECT_TRUE(t.slider->canDrag);
  EXPECT_EQ(t.slider->slideTrans.Get(), &t.Handle());
  EXPECT_FLOAT_EQ(t.slider->m_posY, 5);
  EXPECT_FLOAT_EQ(t.slider->m_rectHeight, 20);
  EXPECT_FLOAT_EQ(t.Handle().AnchoredPosition().x, 10);
  EXPECT_EQ(t.Fill().SizeDelta(), Vector2(0, 20));
  // Only "Draging" moves the slider.
  engine::PointerEventData data;
  data.position = {400, 400};
  t.listener->OnBeginDrag(data);
  t.listener->OnEndDrag(data);
  EXPECT_TRUE(t.heard.empty());
  // Values are clamped; SetSlideValue is not a drag and calls nothing.
  for (const auto& [in, out] : std::vector<std::pair<float, float>>{
           {-1, 0}, {2, 1}, {0.5f, 0.5f}, {std::numeric_limits<float>::quiet_NaN(), 0}}) {
    // NaN compares false with both limits, so clamping by comparison alone could let it through;
    // it has to end as 0.
    t.slider->SetSlideValue(in);
    EXPECT_FLOAT_EQ(t.slider->GetSlideValue(), out);
  }
  EXPECT_TRUE(t.heard.empty());
}

TEST(OVSliderTest, WithoutAHandleOnlyTheFillFollows) {
  for (const bool withHandle : {false, true}) {
    SCOPED_TRACE(withHandle ? "canDrag authored false" : "no handle");
    // canDrag is authored as the opposite of withHandle, so each pass has one reason not to drag:
    // a missing handle or a false canDrag.
    Slider t(withHandle, /*canDrag=*/withHandle ? false : true);
    EXPECT_FALSE(t.slider->canDrag);
    t.slider->SetSlideValue(0.5f);
    EXPECT_EQ(t.Fill().SizeDelta(), Vector2(100, 20));
    // Following the value would have put it at 10 + 200 * 0.5 = 110.
    EXPECT_FLOAT_EQ(t.Handle().AnchoredPosition().x, 10);  // untouched
    t.Drag(50);  // the handle's listener is not the slider's
    EXPECT_FLOAT_EQ(t.slider->GetSlideValue(), 0.5f);
    EXPECT_TRUE(t.heard.empty());
  }
}

TEST(OVSliderTest, AReusedWindowGetsItsHandleBack) {
  Slider t;
  // A window's close clears every listener and callback in it...
  t.listener->Clear();
  t.slider->Clear();
  t.Drag(50);
  EXPECT_FLOAT_EQ(t.slider->GetSlideValue(), 0);
  // ...and placing it again re-attaches the handle; the script registers anew.
  t.slider->AttachToParent();
  t.Drag(50);
  EXPECT_FLOAT_EQ(t.slider->GetSlideValue(), 0.25f);
  // Empty although the value moved: Clear dropped the constructor's callback, and AttachToParent
  // restores only the link to the handle.
  EXPECT_TRUE(t.heard.empty());
}

TEST(OVSliderTest, RealDragsThroughTheEventSystem) {
  orvo::test::EventFixture f;
  engine::Image* handleImage = f.AddImage("Handle", {100, 100, 40, 40});
  GameObject* handle = handleImage->GetGameObject();
  auto* listener = handle->AddComponent<UIDragListener>();
  GameObject* fill = GameObject::Create("Fill", GameObject::TransformKind::Rect);
  fill->GetRectTransform()->SetSizeDelta({0, 10});
  // Read before the slider exists and used as slideFrom, so that value 0 is the place the handle
  // already has.
  const float startX = handle->GetRectTransform()->AnchoredPosition().x;
  auto* slider = orvo::test::Authored<OVSlider>(GameObject::Create("Slider"), [&](OVSlider& s) {
    s.slide = listener;
    s.mask = fill->GetRectTransform();
    s.slideFrom = startX;
    s.slideLength = 100;
  });
  f.Down({120, 120});
  f.Move({150, 120});
  // The steps of 30 and 20 add up to 50 of the 100 units, hence 0.5; the 5 pixels in y do not
  // count.
  f.Move({170, 125});
  f.Up({170, 125});
  f.Frame();
  EXPECT_FLOAT_EQ(slider->GetSlideValue(), 0.5f);
  EXPECT_FLOAT_EQ(handle->GetRectTransform()->AnchoredPosition().x, startX + 50);
  EXPECT_EQ(fill->GetRectTransform()->SizeDelta(), Vector2(50, 10));
}

}  // namespace
