/*
 * Checks that a press scales a target down and a release puts it back. The target is the button
 * itself or its parent, and each pair of calls goes straight to the handlers without stepping the
 * player. Both events append to one list, so their order and values are checked together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/events/PointerEventData.h"
#include "engine/object/GameObject.h"
#include "support/TestPlayer.h"
#include "ui/ButtonEffect.h"
#include "ui/WidgetFixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

TEST(ButtonEffectTest, PressShrinksTheTargetAndReleaseRestoresIt) {
  struct Case {
    float ratio;
    bool onParent;
    Vector3 pressed;  // the target's scale while pressed
    int events;       // raised by one press and release
  };
  // Pressed scale is initial scale times ratio: (2, 4, 1) at 0.5 gives (1, 2, 0.5).
  const std::vector<Case> cases = {
      {0.5f, false, {1, 2, 0.5f}, 2},
      {0.5f, true, {2, 2, 2}, 2},  // the parent shrinks, from (4, 4, 4)
      {1, false, {2, 4, 1}, 0},    // ratio 1: nothing at all
  };
  for (const Case& c : cases) {
    orvo::test::TestPlayer player;
    GameObject* parent = GameObject::Create("Row");
    // Differs from the button's scale, so shrinking the wrong one of the two would show.
    parent->GetTransform()->SetLocalScale({4, 4, 4});
    GameObject* button = GameObject::Create("Button");
    button->GetTransform()->SetParent(parent->GetTransform(), false);
    button->GetTransform()->SetLocalScale({2, 4, 1});
    auto* effect = orvo::test::Authored<ButtonEffect>(button, [&](ButtonEffect& e) {
      e.m_MaxScaleRatio = c.ratio;
      e.m_IsEffectParent = c.onParent;
    });
    std::vector<Vector3> raised;
    effect->onPointerDown.Add([&](Vector3 s) { raised.push_back(s); });
    effect->onPointerUp.Add([&](Vector3 s) { raised.push_back(s); });
    engine::Transform* target = c.onParent ? parent->GetTransform() : button->GetTransform();
    const Vector3 initial = target->LocalScale();
    // The effect has to have remembered the target's scale before any press.
    EXPECT_EQ(effect->m_InitialScale, initial);
    engine::PointerEventData data;
    effect->OnPointerDown(data);
    EXPECT_EQ(target->LocalScale(), c.pressed);
    effect->OnPointerUp(data);
    EXPECT_EQ(target->LocalScale(), initial);
    EXPECT_EQ(static_cast<int>(raised.size()), c.events);
    if (c.events == 2) {
      // Down reports the shrunken scale and up the restored one.
      EXPECT_EQ(raised, (std::vector<Vector3>{c.pressed, initial}));
    }
  }
}

}  // namespace
