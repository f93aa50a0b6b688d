// The range-limited scroll rect: drags only while the content lies strictly inside the range,
// clamped onto its limits.
#include <gtest/gtest.h>

#include "engine/events/PointerEventData.h"
#include "engine/object/RectTransform.h"
#include "ui/ListFixture.h"
#include "ui/OVScrollRect.h"

namespace {

using engine::Vector2;
using Orvo::OVScrollRect;

// A vertical 400 x 400 scroll rect in the middle of the screen (its centre at pixel (360, 640)).
struct Limited {
  orvo::test::ListFixture ui;
  orvo::test::ListFixture::ListObjects objects;
  OVScrollRect* scroll = nullptr;

  explicit Limited(Vector2 distance) {
    objects = ui.ScrollList<OVScrollRect>({400, 400}, false);
    scroll = static_cast<OVScrollRect*>(objects.scroll);
    scroll->distance = distance;
    objects.content->SetSizeDelta({400, 2000});
    objects.list->SetActive(true);
    ui.player.Frames(1);  // the canvas fits the screen
  }
  engine::PointerEventData At(float y) const {
    engine::PointerEventData data;
    data.position = {360, y};
    data.pressPosition = {360, 640};
    return data;
  }
  // Presses at the centre and drags through the given screen heights.
  void Drag(std::initializer_list<float> ys) {
    auto start = At(640);
    scroll->OnBeginDrag(start);
    for (float y : ys) {
      auto d = At(y);
      scroll->OnDrag(d);
    }
    auto end = At(*(ys.end() - 1));
    scroll->OnEndDrag(end);
  }
  float Y() const { return objects.content->AnchoredPosition().y; }
};

TEST(OVScrollRect, TheDefaultRangeIgnoresEveryDrag) {
  Limited l({0, 0});
  l.Drag({700, 800});
  EXPECT_EQ(l.Y(), 0);
}

TEST(OVScrollRect, DragsStayInsideTheRangeAndStopOnItsLimit) {
  Limited l({200, -50});
  l.Drag({740});  // up 100
  EXPECT_FLOAT_EQ(l.Y(), 100);
  l.Drag({740, 840, 940});  // would reach 400: clamped onto the upper limit
  EXPECT_FLOAT_EQ(l.Y(), 200);
  l.Drag({540});  // resting on the limit: ignored, even back into the range
  EXPECT_FLOAT_EQ(l.Y(), 200);
  l.objects.content->SetAnchoredPosition({0, 150});  // what the base's own movement does
  l.Drag({440});                                     // down 200: clamped onto the lower limit
  EXPECT_FLOAT_EQ(l.Y(), -50);
  l.Drag({700});
  EXPECT_FLOAT_EQ(l.Y(), -50);
}

TEST(OVScrollRect, OnlyTheLeftButtonOfAnActiveRectDrags) {
  Limited l({200, -50});
  l.objects.content->SetAnchoredPosition({0, 10});
  auto start = l.At(640);
  l.scroll->OnBeginDrag(start);
  auto right = l.At(740);
  right.button = engine::PointerButton::Right;
  l.scroll->OnDrag(right);
  EXPECT_FLOAT_EQ(l.Y(), 10);
  l.scroll->SetEnabled(false);
  auto left = l.At(740);
  l.scroll->OnDrag(left);
  EXPECT_FLOAT_EQ(l.Y(), 10);
}

}  // namespace
