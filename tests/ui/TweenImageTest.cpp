/*
 * Checks that a TweenImage moves or scales its object to the end value and back, and that it can
 * be stopped midway. Time is driven by the TestPlayer at 0.25 s a frame, so four frames make one
 * second and positions can be compared exactly at the turning points. The image has to be on the
 * object before the component is created, or be assigned by hand before StartTween; otherwise no
 * tween starts.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/ui/Image.h"
#include "support/TestPlayer.h"
#include "ui/TweenImage.h"
#include "ui/WidgetFixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using Orvo::TweenImage;
using Type = TweenImage::TweenType;

TEST(TweenImageTest, EachTypeGoesThereAndBackAgain) {
  struct Case {
    std::string name;
    Type type;
    Vector3 TweenImageEnd;
    bool scale;  // the end is a scale, else a local position
  };
  // The object starts at (1, 2, 7). A single-axis move takes endValue 3 and keeps the other two
  // coordinates; the xy move takes 3 and endValue2 5, and its z ends at 0, not 7.
  const std::vector<Case> cases = {
      {"scale", Type::Scale, {3, 3, 3}, true},
      {"move x", Type::MoveX, {3, 2, 7}, false},
      {"move y", Type::MoveY, {1, 3, 7}, false},
      {"move xy", Type::MoveXY, {3, 5, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    orvo::test::TestPlayer player(0.25);
    GameObject* o = GameObject::Create("Arrow", GameObject::TransformKind::Rect);
    o->GetTransform()->SetLocalPosition({1, 2, 7});
    o->AddComponent<engine::Image>();
    auto* t = orvo::test::Authored<TweenImage>(o, [&](TweenImage& ti) {
      ti.tweenType = c.type;
      ti.endValue = 3;
      ti.endValue2 = 5;
      ti.duration = 1;
      // Two loops are one way there and one way back, each lasting the full duration.
      ti.loop = 2;
      ti.autoPlay = true;
    });
    ASSERT_TRUE(t->tweener.IsActive());
    const auto value = [&] {
      return c.scale ? o->GetTransform()->LocalScale() : o->GetTransform()->LocalPosition();
    };
    const Vector3 start = value();
    player.Frames(4);  // one second: there
    EXPECT_EQ(value(), c.TweenImageEnd);
    player.Frames(4);  // and back again, then done
    EXPECT_EQ(value(), start);
    player.Frames(2);
    EXPECT_FALSE(t->tweener.IsActive());
  }
}

TEST(TweenImageTest, EndTweenLeavesTheImageWhereItIsAndUnknownTypesDoNothing) {
  orvo::test::TestPlayer player(0.25);
  GameObject* o = GameObject::Create("Arrow", GameObject::TransformKind::Rect);
  auto* t = orvo::test::Authored<TweenImage>(o, [](TweenImage& ti) { ti.endValue = 5; });
  EXPECT_FALSE(t->tweener.IsActive());  // no image, so nothing to tween
  o->AddComponent<engine::Image>();
  // Assigned by hand, because the image was added only after the component had been created.
  t->image = o->GetComponent<engine::Image>();
  t->StartTween();
  t->StartTween();  // starting again replaces the tween
  player.Frames(2);
  const Vector3 halfway = o->GetTransform()->LocalScale();
  // No duration is authored here, so only strict bounds are checked, not an exact scale.
  EXPECT_GT(halfway.x, 1);
  EXPECT_LT(halfway.x, 5);
  t->EndTween();
  // A tween still running would move the scale on during these frames.
  player.Frames(4);
  EXPECT_EQ(o->GetTransform()->LocalScale(), halfway);
  EXPECT_FALSE(t->tweener.IsActive());

  // The tween is already inactive here, so the check below shows that StartTween began nothing for
  // this value.
  t->tweenType = static_cast<Type>(9);
  t->StartTween();
  EXPECT_FALSE(t->tweener.IsActive());
}

}  // namespace
