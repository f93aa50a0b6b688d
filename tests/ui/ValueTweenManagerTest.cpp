/*
 * Runs a float and an int tween through frames of a quarter second and checks the values their
 * callbacks receive, then the manager's single instance.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/TestPlayer.h"
#include "ui/ValueTweenManager.h"

namespace {

using Orvo::ValueTweenManager;

TEST(ValueTweenManagerTest, EveryStepReachesTheCallback) {
  orvo::test::TestPlayer player(0.25);
  std::vector<float> floats;
  std::vector<int> ints;
  engine::Tween f = ValueTweenManager::To(
      0.0f, 1.0f, 1.0f,
      Callback<float>(std::function<void(float)>([&](float v) { floats.push_back(v); })));
  ValueTweenManager::To(0, 10, 1.0f,
                        Callback<int>(std::function<void(int)>([&](int v) { ints.push_back(v); })));
  f.SetEase(engine::Ease::Linear);  // the handle is the caller's to shape
  // A one-second tween takes four frames of 0.25 s and so reports 0.25, 0.5, 0.75 and 1; the two
  // extra frames show that nothing arrives after the end.
  player.Frames(6);
  EXPECT_EQ(floats, (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
  ASSERT_EQ(ints.size(), 4u);
  EXPECT_EQ(ints.back(), 10);
  EXPECT_FALSE(f.IsActive());
  // The manager itself comes into being on first read, once.
  ValueTweenManager* m = ValueTweenManager::Instance();
  EXPECT_EQ(ValueTweenManager::Instance(), m);
  EXPECT_EQ(m->GetGameObject()->Name(), "ValueTweenManager");
}

}  // namespace
