/*
 * Tests the tween system: the easing curves alone first, then tweens that run inside a test
 * player. The player is built with a fixed frame length in seconds, so an expected value follows
 * from the number of frames, the duration and the curve. A tween is created, set up through
 * chained calls and then advanced by Frames, which writes the target field or calls the setter and
 * runs the callbacks. Objects and tweens belong to the current player, so the tests create it
 * before either.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/player/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "support/TestPlayer.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::LoopType;
using engine::RectTransform;
using engine::Tween;
namespace tweens = engine::tweens;

RectTransform* NewRect(const std::string& name = "panel") {
  // The Rect kind is needed: an ordinary object has no RectTransform and this would return null.
  return GameObject::Create(name, GameObject::TransformKind::Rect)->GetRectTransform();
}

// The textbook formulas, written independently of the engine's code.
double Bounce(double t) {
  // Four parabolas that meet at 1. With t = 1 / 2.75 the first gives 1, and the second gives 0.25
  // + 0.75 = 1. Inside the second, t = 0.5 gives 0.015625 + 0.75 = 0.765625.
  if (t < 1 / 2.75) return 7.5625 * t * t;
  if (t < 2 / 2.75) return 7.5625 * (t - 1.5 / 2.75) * (t - 1.5 / 2.75) + 0.75;
  if (t < 2.5 / 2.75) return 7.5625 * (t - 2.25 / 2.75) * (t - 2.25 / 2.75) + 0.9375;
  return 7.5625 * (t - 2.625 / 2.75) * (t - 2.625 / 2.75) + 0.984375;
}

TEST(EaseTest, EveryEaseMatchesItsFormula) {
  const double pi = std::numbers::pi;
  // `s` sets how far the Back curves swing past their ends: InBack at 0.5 is about -0.088. The
  // in-out form uses the larger `s2`.
  const double s = 1.70158, s2 = s * 1.525;
  // Joins a curve and its mirror image, each at half height and double speed. At t = 0.75 the
  // result is 1 - in(0.5) / 2.
  const auto inOut = [](double t, const std::function<double(double)>& in) {
    return t < 0.5 ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
  };
  const auto inElastic = [pi](double t) {
    // The ends are returned as they are, since the formula alone would give about -0.0005 at t =
    // 0.
    return t == 0 || t == 1 ? t : -std::pow(2, 10 * (t - 1)) * std::sin((t - 1.075) * 2 * pi / 0.3);
  };
  struct Case {
    Ease ease;
    std::function<double(double)> f;
  };
  const std::vector<Case> cases = {
      {Ease::Linear, [](double t) { return t; }},
      {Ease::InSine, [pi](double t) { return 1 - std::cos(t * pi / 2); }},
      {Ease::OutSine, [pi](double t) { return std::sin(t * pi / 2); }},
      {Ease::InOutSine, [pi](double t) { return -(std::cos(pi * t) - 1) / 2; }},
      {Ease::InQuad, [](double t) { return t * t; }},
      {Ease::OutQuad, [](double t) { return t * (2 - t); }},
      {Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : -1 + (4 - 2 * t) * t; }},
      {Ease::InCubic, [](double t) { return t * t * t; }},
      {Ease::OutCubic, [](double t) { return std::pow(t - 1, 3) + 1; }},
      {Ease::InOutCubic,
       [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }},
      {Ease::InQuart, [](double t) { return std::pow(t, 4); }},
      {Ease::OutQuart, [](double t) { return 1 - std::pow(1 - t, 4); }},
      {Ease::InOutQuart,
       [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2; }},
      {Ease::InQuint, [](double t) { return std::pow(t, 5); }},
      {Ease::OutQuint, [](double t) { return 1 - std::pow(1 - t, 5); }},
      {Ease::InOutQuint,
       [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2; }},
      {Ease::InExpo, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); }},
      {Ease::OutExpo, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
      {Ease::InOutExpo,
       [](double t) {
         // The powers only come close to 0 and 1 at the ends, so these are returned exactly.
         if (t == 0 || t == 1) return t;
         return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
       }},
      {Ease::InCirc, [](double t) { return 1 - std::sqrt(1 - t * t); }},
      {Ease::OutCirc, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
      {Ease::InOutCirc,
       [](double t) {
         return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                        : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
       }},
      {Ease::InBack, [s](double t) { return (s + 1) * t * t * t - s * t * t; }},
      {Ease::OutBack,
       [s](double t) { return 1 + (s + 1) * std::pow(t - 1, 3) + s * std::pow(t - 1, 2); }},
      {Ease::InOutBack,
       [s2](double t) {
         return t < 0.5 ? (std::pow(2 * t, 2) * ((s2 + 1) * 2 * t - s2)) / 2
                        : (std::pow(2 * t - 2, 2) * ((s2 + 1) * (t * 2 - 2) + s2) + 2) / 2;
       }},
      {Ease::InElastic, inElastic},
      {Ease::OutElastic, [&](double t) { return 1 - inElastic(1 - t); }},
      {Ease::InOutElastic, [&](double t) { return inOut(t, inElastic); }},
      {Ease::InBounce, [](double t) { return 1 - Bounce(1 - t); }},
      {Ease::OutBounce, Bounce},
      {Ease::InOutBounce,
       [](double t) {
         return t < 0.5 ? (1 - Bounce(1 - 2 * t)) / 2 : (1 + Bounce(2 * t - 1)) / 2;
       }},
  };
  // A curve added to the engine makes this fail until it gets a formula here.
  ASSERT_EQ(cases.size(), static_cast<size_t>(engine::kEaseCount));
  for (const Case& c : cases) {
    const std::string name(engine::EaseName(c.ease));
    EXPECT_NEAR(engine::Evaluate(c.ease, 0), 0, 1e-6) << name;
    EXPECT_NEAR(engine::Evaluate(c.ease, 1), 1, 1e-6) << name;
    // 0.5 is among the samples because the two halves of the in-out curves meet there. The
    // tolerance leaves room for the engine's float arithmetic against the doubles of the formulas.
    for (const double t : {0.1, 0.25, 0.5, 0.7, 0.9}) {
      EXPECT_NEAR(engine::Evaluate(c.ease, static_cast<float>(t)), c.f(t), 2e-5)
          << name << " at " << t;
    }
  }
  // Outside [0, 1] (and NaN) the progress is clamped.
  EXPECT_EQ(engine::Evaluate(Ease::InQuad, -3), 0);
  // Without clamping InQuad would give 49 here, and 9 for the -3 above.
  EXPECT_EQ(engine::Evaluate(Ease::InQuad, 7), 1);
  // NaN counts as progress 0, so the curve gives its start value and no NaN reaches a field.
  EXPECT_EQ(engine::Evaluate(Ease::OutBack, std::nanf("")), 0);
}

// The pass eases runs of tweens together; each curve must give what Evaluate gives.
TEST(EaseTest, ARunOfValuesEasesAsEachValueAlone) {
  // Holds values below and above the range and a NaN, so the clamping of the batch form is
  // compared too. The comparison is exact, and a NaN in the output would fail it, as NaN equals
  // nothing.
  const std::vector<float> t = {-1, 0, 0.05f, 0.3f, 0.5f, 0.77f, 0.99f, 1, 4, std::nanf("")};
  std::vector<float> out(t.size());
  // The extra value is no valid curve; both functions must still agree on what it gives.
  for (int e = 0; e <= engine::kEaseCount; ++e) {  // one past the last, too
    const auto ease = static_cast<Ease>(e);
    engine::EvaluateMany(ease, t.data(), out.data(), static_cast<int>(t.size()));
    for (size_t k = 0; k < t.size(); ++k)
      EXPECT_EQ(out[k], engine::Evaluate(ease, t[k])) << e << " at " << t[k];
  }
}

// Tweens are written in creation order whatever path each takes: a later tween of a field wins,
// and a callback between two tweens of one field sees the first one's value of this frame, with
// more tweens than one batch holds, of mixed curves and fields, around them.
TEST(TweenTest, TweensWriteInCreationOrderAcrossBatchesAndCallbacks) {
  orvo::test::TestPlayer player(0.1);
  std::vector<RectTransform*> others;
  // OutCubic stands twice in a row, so neighbours sometimes share a curve and sometimes differ.
  const Ease eases[] = {Ease::Linear, Ease::OutCubic, Ease::OutCubic, Ease::InBack};
  for (int k = 0; k < 150; ++k) {
    others.push_back(NewRect());
    tweens::AnchoredX(*others.back(), 100, 1).SetEase(eases[k % 4]);
    // Every seventh object gets a second tween on another field, which breaks up the row of
    // AnchoredX tweens.
    if (k % 7 == 0) tweens::AnchoredY(*others.back(), 50, 1).SetEase(Ease::Linear);
  }
  RectTransform* shared = NewRect("shared");
  tweens::AnchoredX(*shared, 100, 1).SetEase(Ease::Linear);
  // Starts at a value the tween cannot produce, so a callback that never ran would be noticed.
  float seen = -1;
  // Created between the two tweens of `shared`, so it has to run after the first has written and
  // before the second does.
  tweens::Float(0, 1, 1, [&](float) { seen = shared->AnchoredPosition().x; });
  for (int k = 0; k < 70; ++k)
    tweens::UniformScale(*others[k], 2, 1).SetEase(Ease::OutQuad);
  // Both tweens of this field stay alive. The first keeps writing 0 to 100 from its own start, and
  // this one then overwrites it in every frame.
  tweens::AnchoredX(*shared, -100, 1).SetEase(Ease::Linear);
  player.Frames(1);  // the start values are read
  player.Frames(1);
  EXPECT_NEAR(seen, 20, 1e-4);  // the first tween's value at 0.2 s
  // The last tween started from the first one's value at 0.1 s (10): at 0.2 s it is a fifth of
  // the way on to -100.
  EXPECT_NEAR(shared->AnchoredPosition().x, -12, 1e-3);
  for (int k = 0; k < 150; ++k) {
    SCOPED_TRACE(k);
    // The start is 0, so the value is the end value times the eased progress at 0.2 s.
    EXPECT_NEAR(others[k]->AnchoredPosition().x, 100 * engine::Evaluate(eases[k % 4], 0.2f), 1e-3);
    if (k % 7 == 0) {
      // 50 times the linear progress of 0.2.
      EXPECT_NEAR(others[k]->AnchoredPosition().y, 10, 1e-4);
    }
    if (k < 70) {
      // Scale starts at 1 and not at 0, so the eased part is added to 1.
      EXPECT_NEAR(others[k]->LocalScale().x, 1 + engine::Evaluate(Ease::OutQuad, 0.2f), 1e-4);
    }
  }
}

TEST(TweenTest, TransformFieldsMoveOnTheFrameStepAndReadTheirStartWhenTheyStart) {
  orvo::test::TestPlayer player(0.1);
  RectTransform* rect = NewRect();
  rect->SetAnchoredPosition({10, 5});
  Tween x = tweens::AnchoredX(*rect, 110, 1).SetEase(Ease::Linear);
  // With the start at 20 the way to 110 is 90 long: the first frame gives 20 + 9 = 29 and five
  // frames give 65. A start of 10, read at creation, would have given 20 after the first.
  rect->SetAnchoredPosition({20, 5});  // the start is read at the first update
  player.Frames(1);
  EXPECT_NEAR(rect->AnchoredPosition().x, 29, 1e-4);
  EXPECT_EQ(rect->AnchoredPosition().y, 5);
  player.Frames(4);
  EXPECT_NEAR(rect->AnchoredPosition().x, 65, 1e-4);
  // Eleven frames in all, one more than the second needs, so rounding in the summed time cannot
  // leave the tween unfinished. At its end it must write the exact end value.
  player.Frames(6);
  EXPECT_EQ(rect->AnchoredPosition().x, 110);
  EXPECT_FALSE(x.IsActive());

  // Every transform field, each to its end.
  RectTransform* other = NewRect("other");
  tweens::AnchoredY(*other, -40, 0.2f);
  tweens::LocalX(*rect, 7, 0.2f);
  tweens::UniformScale(*rect, 0.5f, 0.2f);
  // An ordinary Transform, to show that the local position and scale tweens do not need a rect.
  auto* plain = GameObject::Create("plain")->GetTransform();
  tweens::LocalXY(*plain, {3, 4}, 0.2f);
  tweens::Scale(*plain, {2, 3, 4}, 0.2f);
  // Three frames cover the 0.2 s with one to spare, so the end values can be compared exactly.
  player.Frames(3);
  EXPECT_EQ(other->AnchoredPosition().y, -40);
  EXPECT_EQ(rect->LocalPosition().x, 7);
  // z stands for all axes here, as a uniform scale has to write the third one as well.
  EXPECT_EQ(rect->LocalScale().z, 0.5f);
  EXPECT_EQ(plain->LocalPosition().y, 4);
  EXPECT_EQ(plain->LocalScale().z, 4);
  // An ordinary Transform has no anchored position, so the request is refused on creation instead
  // of failing in a later frame.
  EXPECT_THROW(engine::TweenSystem::Current().To(*plain, engine::TweenProperty::AnchoredX,
                                                 tweens::Value(1), 1),
               std::invalid_argument);
}

TEST(TweenTest, MixedFieldsInOneFrameEachMoveOnTheirOwnCurve) {
  // Neighbouring tweens of different fields and component counts, mid-flight: each is written
  // with its own values, whatever its neighbours write.
  orvo::test::TestPlayer player(0.25);
  std::vector<RectTransform*> rects;
  for (int i = 0; i < 12; ++i)
    rects.push_back(NewRect("r" + std::to_string(i)));
  // Six kinds of tween, laid out twice, each on a rect of its own. A value written to the wrong
  // neighbour would show on a rect that expects something else.
  for (int i = 0; i < 12; i += 6) {
    tweens::AnchoredX(*rects[i], 100, 1).SetEase(Ease::Linear);
    tweens::AnchoredXY(*rects[i + 1], {40, 80}, 1).SetEase(Ease::Linear);
    tweens::Scale(*rects[i + 2], {3, 5, 9}, 1).SetEase(Ease::Linear);
    tweens::LocalY(*rects[i + 3], -8, 1).SetEase(Ease::Linear);
    tweens::UniformScale(*rects[i + 4], 5, 1).SetEase(Ease::OutQuad);
    tweens::LocalXY(*rects[i + 5], {4, 12}, 1).SetEase(Ease::Linear);
  }
  player.Frames(1);
  // OutQuad at 0.25 is 0.25 * 1.75 = 0.4375, so the uniform scale further down is 1 + 4 * 0.4375 =
  // 2.75.
  const float q = engine::Evaluate(Ease::OutQuad, 0.25f);
  for (int i = 0; i < 12; i += 6) {
    EXPECT_NEAR(rects[i]->AnchoredPosition().x, 25, 1e-4);
    EXPECT_NEAR(rects[i + 1]->AnchoredPosition().x, 10, 1e-4);
    EXPECT_NEAR(rects[i + 1]->AnchoredPosition().y, 20, 1e-4);
    // Scale starts at 1 on each axis: a quarter of the way to 3, 5 and 9 is 1.5, 2 and 3.
    EXPECT_NEAR(rects[i + 2]->LocalScale().x, 1.5f, 1e-4);
    EXPECT_NEAR(rects[i + 2]->LocalScale().y, 2, 1e-4);
    EXPECT_NEAR(rects[i + 2]->LocalScale().z, 3, 1e-4);
    EXPECT_NEAR(rects[i + 3]->LocalPosition().y, -2, 1e-4);
    EXPECT_NEAR(rects[i + 4]->LocalScale().y, 1 + 4 * q, 1e-4);
    EXPECT_NEAR(rects[i + 5]->LocalPosition().x, 1, 1e-4);
    EXPECT_NEAR(rects[i + 5]->LocalPosition().y, 3, 1e-4);
  }
}

TEST(TweenTest, DelayLoopsAndCallbacksRunInOrder) {
  orvo::test::TestPlayer player(0.1);
  std::vector<std::string> trace;
  // Lies outside 0 to 10, so a write during the delay would be seen.
  float value = -1;
  Tween t = tweens::Float(0, 10, 0.2f, [&](float v) { value = v; })
                .SetEase(Ease::Linear)
                .SetDelay(0.15f)
                .SetLoops(2, LoopType::Restart)
                .OnStart([&] { trace.push_back("start"); })
                .OnStepComplete([&] { trace.push_back("step"); })
                .OnComplete([&] { trace.push_back("complete"); })
                .OnKill([&] { trace.push_back("kill"); });
  player.Frames(1);
  EXPECT_EQ(value, -1);  // still in its delay
  // A tween that waits out its delay already counts as playing.
  EXPECT_TRUE(t.IsPlaying());
  player.Frames(1);  // 0.05 s past the delay
  // 0.05 s of a 0.2 s loop is a quarter, and a quarter of 10 is 2.5.
  EXPECT_NEAR(value, 2.5f, 1e-4);
  EXPECT_EQ(trace, (std::vector<std::string>{"start"}));
  // The time past the end of a loop is carried into the next. Starting the second loop at 0 would
  // give a different value here.
  player.Frames(2);  // 0.25 s: the first loop ended, the second is 0.05 s in
  EXPECT_NEAR(value, 2.5f, 1e-4);
  EXPECT_EQ(t.CompletedLoops(), 1);
  // 0.6 s in all, or 0.45 s past the delay, while the two loops need 0.4 s.
  player.Frames(2);
  EXPECT_EQ(value, 10);
  // The delay does not count as the start, and the last loop reports its step before the
  // completion. The kill comes last because a finished tween is removed by default.
  EXPECT_EQ(trace, (std::vector<std::string>{"start", "step", "step", "complete", "kill"}));
  EXPECT_FALSE(t.IsActive());
  // An ended tween's handle is inert.
  t.SetEase(Ease::InQuad).Kill(true);
  // Even a kill that asks for completion adds no call to the trace once the tween has ended.
  EXPECT_EQ(trace.size(), 5u);
}

TEST(TweenTest, YoyoLoopsRunBackAndForthAndAnEvenCountEndsAtTheStart) {
  struct Case {
    // A negative count means that the tween loops without end.
    int loops;
    std::vector<float> expected;  // after each 0.1 s frame
  };
  const std::vector<Case> cases = {
      {2, {5, 10, 5, 0, 0}},
      {3, {5, 10, 5, 0, 5, 10, 10}},
      {-1, {5, 10, 5, 0, 5, 10, 5, 0, 5}},
  };
  for (const Case& c : cases) {
    // A new player for each case, so no tween of the case before is still running.
    orvo::test::TestPlayer player(0.1);
    float value = -1;
    int steps = 0;
    Tween t = tweens::Float(0, 10, 0.2f, [&](float v) { value = v; })
                  .SetEase(Ease::Linear)
                  .SetLoops(c.loops, LoopType::Yoyo)
                  .OnStepComplete([&] { ++steps; });
    // A loop takes two frames: out over 5 to 10, back over 5 to 0. The entries after the last loop
    // check that the value stays where it ended, at 0 for two loops and at 10 for three.
    for (size_t i = 0; i < c.expected.size(); ++i) {
      player.Frames(1);
      EXPECT_NEAR(value, c.expected[i], 1e-4) << "loops " << c.loops << " frame " << i;
    }
    EXPECT_EQ(t.IsActive(), c.loops < 0) << c.loops;
    if (c.loops > 0) {
      // The last loop counts as a step too. The endless case is left out because its count depends
      // on the number of frames.
      EXPECT_EQ(steps, c.loops);
    }
  }
}

TEST(TweenTest, KillWithAndWithoutCompleting) {
  orvo::test::TestPlayer player(0.1);
  RectTransform* a = NewRect("a");
  RectTransform* b = NewRect("b");
  int completes = 0, kills = 0;
  Tween ta = tweens::AnchoredX(*a, 100, 1).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  // No ease is set, so the test checks this tween only at its end, where the curve does not
  // matter.
  Tween tb = tweens::AnchoredX(*b, 100, 1)
                 .SetLoops(3, LoopType::Yoyo)
                 .OnComplete([&] { ++completes; })
                 .OnKill([&] { ++kills; });
  player.Frames(2);
  ta.Kill();  // stays where it is, no completion
  EXPECT_NEAR(a->AnchoredPosition().x, 20, 1e-4);
  EXPECT_EQ(completes, 0);
  // Completing skips the remaining loops at once, without a frame, and reports one completion and
  // one kill whatever the loop count. With an even count the end would be the start value instead.
  tb.Kill(true);  // three yoyo loops end at the end value
  EXPECT_EQ(b->AnchoredPosition().x, 100);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(kills, 1);
  player.Frames(3);
  // Further frames must not move a killed tween's target.
  EXPECT_NEAR(a->AnchoredPosition().x, 20, 1e-4);
  EXPECT_EQ(engine::TweenSystem::Current().ActiveCount(), 0);
  // Killing by target, and killing every tween.
  tweens::AnchoredX(*a, 0, 1);
  tweens::AnchoredY(*a, 0, 1);
  tweens::AnchoredY(*b, 0, 1);
  // Counts the two tweens of `a` and leaves the one of `b`, which KillAll then removes. The count
  // below is read without a frame in between.
  EXPECT_EQ(engine::TweenSystem::Current().KillTweensOf(a), 2);
  engine::TweenSystem::Current().KillAll();
  EXPECT_EQ(engine::TweenSystem::Current().ActiveCount(), 0);
}

TEST(TweenTest, PausePlayRestartAndCompleteOfAKeptTween) {
  orvo::test::TestPlayer player(0.1);
  float value = 0;
  int completes = 0;
  // With auto-kill off the tween outlives its end, which is what lets it be restarted below.
  Tween t = tweens::Float(0, 10, 1, [&](float v) { value = v; })
                .SetEase(Ease::Linear)
                .SetAutoKill(false)
                .OnComplete([&] { ++completes; });
  player.Frames(2);
  t.Pause();
  player.Frames(5);
  // The five paused frames add nothing: the value is still that of 0.2 s.
  EXPECT_NEAR(value, 2, 1e-4);
  EXPECT_FALSE(t.IsPlaying());
  // Playing goes on from where the pause began, so one more frame gives 3 and not 8.
  t.Play();
  player.Frames(1);
  EXPECT_NEAR(value, 3, 1e-4);
  t.Restart();
  // Restart writes the start value at once, before another frame runs.
  EXPECT_EQ(value, 0);
  player.Frames(1);
  EXPECT_NEAR(value, 1, 1e-4);
  t.Complete();  // kept: at its end, not playing, still there
  EXPECT_EQ(value, 10);
  EXPECT_EQ(completes, 1);
  EXPECT_TRUE(t.IsActive());
  EXPECT_FALSE(t.IsPlaying());
  // Restart also sets a finished tween playing again, and its second end calls OnComplete once
  // more.
  t.Restart();
  player.Frames(10);
  EXPECT_EQ(completes, 2);
  EXPECT_TRUE(t.IsActive());
}

TEST(TweenTest, ScaledTimeStopsAtTimeScaleZeroAndUnscaledGoesOn) {
  orvo::test::TestPlayer player(0.1);
  float scaled = 0, unscaled = 0;
  tweens::Float(0, 1, 1, [&](float v) { scaled = v; }).SetEase(Ease::Linear);
  tweens::Float(0, 1, 1, [&](float v) { unscaled = v; }).SetEase(Ease::Linear).SetUnscaled(true);
  // Set after both tweens were made, so the scale is applied while they run and not fixed at
  // creation.
  engine::Time::SetTimeScale(0);
  player.Frames(3);
  EXPECT_EQ(scaled, 0);
  EXPECT_NEAR(unscaled, 0.3f, 1e-4);
  engine::Time::SetTimeScale(2);
  player.Frames(1);
  // One frame of 0.1 s at scale 2 counts as 0.2 s. The unscaled tween adds just 0.1 to its 0.3.
  EXPECT_NEAR(scaled, 0.2f, 1e-4);
  EXPECT_NEAR(unscaled, 0.4f, 1e-4);
}

TEST(TweenTest, ATweenWhoseTargetIsDestroyedEndsWithoutCallingIntoIt) {
  orvo::test::TestPlayer player(0.1);
  RectTransform* rect = NewRect();
  auto* image = GameObject::Create("image")->AddComponent<engine::Image>();
  int calls = 0;
  Tween move =
      tweens::AnchoredX(*rect, 100, 1).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
  // This one's target is a component and the other's a transform; destroying the object must end
  // both. OnKill is counted because it may not run either when the target has gone.
  Tween fade = tweens::AlphaOf(*image, 0, 1).OnKill([&] { ++calls; });
  player.Frames(1);
  // The first frame has already called OnUpdate, so only calls made after this point would be
  // wrong.
  const int before = calls;
  engine::Object::DestroyImmediate(rect->GetGameObject());
  engine::Object::DestroyImmediate(image->GetGameObject());
  player.Frames(2);
  EXPECT_EQ(calls, before);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fade.IsActive());
  fade.Kill(true);  // nothing to complete
  EXPECT_EQ(calls, before);
}

// The pass keeps each target's address while nothing is freed; a target freed by a callback in
// the same pass, or freed with a new object made in its place, must still end its tween quietly.
TEST(TweenTest, ATargetFreedDuringThePassOrReplacedIsNeverWritten) {
  // Two ways to lose the target: inside a pass by an earlier tween's callback, or between two
  // frames with a new object made straight after.
  for (const bool duringPass : {true, false}) {
    SCOPED_TRACE(duringPass ? "freed by an earlier tween's callback" : "freed and replaced");
    orvo::test::TestPlayer player(0.1);
    RectTransform* doomed = NewRect();
    // Keeps the first frame harmless, so the second tween has started and written once before its
    // target goes.
    int frame = 0;
    // Made first, so it runs before the tween of `doomed` in every pass.
    tweens::Float(0, 1, 10, [&](float) {
      // Two more frames run with `frame` at 1; the null check keeps the second from destroying the
      // object again.
      if (duringPass && frame == 1 && doomed != nullptr) {
        engine::Object::DestroyImmediate(doomed->GetGameObject());
        doomed = nullptr;
      }
    });
    int calls = 0;
    Tween move = tweens::AnchoredX(*doomed, 100, 10).OnUpdate([&] { ++calls; });
    player.Frames(1);
    // Shows that the tween really ran, otherwise an unchanged count below would prove nothing.
    EXPECT_EQ(calls, 1);
    frame = 1;
    RectTransform* fresh = nullptr;
    if (!duringPass) {
      engine::Object::DestroyImmediate(doomed->GetGameObject());
      // The new object may be given the memory of the old one, so an address alone does not tell
      // whether the target still exists.
      fresh = NewRect();
      // Neither a start nor an end value of the tween, so a stray write would be seen.
      fresh->SetAnchoredPosition({7, 7});
    }
    player.Frames(2);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(move.IsActive());
    if (fresh != nullptr) {
      EXPECT_EQ(fresh->AnchoredPosition(), (engine::Vector2{7, 7}));
    }
  }
}

// Covers value types with several components and whole numbers, which have to be blended part by
// part or handed over as integers.
TEST(TweenTest, ColourIntegerAndVectorValues) {
  orvo::test::TestPlayer player(0.1);
  auto* image = GameObject::Create("image")->AddComponent<engine::Image>();
  image->SetColor({1, 0, 0, 1});
  tweens::ColorOf(*image, {0, 0, 1, 0.5f}, 0.2f).SetEase(Ease::Linear);
  std::vector<int> ints;
  tweens::Int(0, 3, 0.3f, [&](int v) { ints.push_back(v); }).SetEase(Ease::Linear);
  engine::Vector2 vec;
  tweens::Vector({0, 0}, {4, -2}, 0.2f, [&](engine::Vector2 v) { vec = v; }).SetEase(Ease::Linear);
  player.Frames(1);
  // Halfway through 0.2 s, red has gone from 1 to 0.5 and alpha from 1 to 0.75.
  EXPECT_NEAR(image->GetColor().r, 0.5f, 1e-4);
  EXPECT_NEAR(image->GetColor().a, 0.75f, 1e-4);
  EXPECT_NEAR(vec.x, 2, 1e-4);
  // Brings the time to 0.3 s: the 0.2 s tweens have ended and hold their exact end values, and the
  // integer tween reaches its last step.
  player.Frames(2);
  EXPECT_EQ(image->GetColor().b, 1);
  EXPECT_EQ(image->GetColor().a, 0.5f);
  EXPECT_EQ(vec.y, -2);
  // Three frames make exactly three calls, a third of the way each.
  EXPECT_EQ(ints, (std::vector<int>{1, 2, 3}));
}

TEST(TweenTest, CallbacksMayKillAndStartTweensAndTheirErrorsAreReported) {
  orvo::test::TestPlayer player(0.1);
  float a = 0, b = 0, c = 0;
  // Declared before it is assigned, because the tween's own callback needs the handle to kill it.
  Tween ta;
  ta = tweens::Float(0, 10, 1, [&](float v) { a = v; }).SetEase(Ease::Linear).OnUpdate([&] {
    // The second frame brings `a` to 2, and the tween ends itself from inside its own update.
    if (a >= 2) ta.Kill();
  });
  int started = 0;
  tweens::Float(0, 1, 0.1f, [&](float v) { b = v; }).OnComplete([&] {
    // Started inside the pass: it begins with the next frame.
    for (int i = 0; i < 100; ++i)
      tweens::Float(0, 1, 0.1f, [&](float) {}).OnStart([&] { ++started; });
  });
  // Throws in each frame it runs. One failing callback must stop neither this tween nor the
  // others.
  tweens::Float(0, 1, 0.5f, [&](float v) { c = v; }).SetEase(Ease::Linear).OnUpdate([] {
    throw std::runtime_error("script error");
  });
  player.Frames(1);
  // The short tween has completed in this frame and made the 100 new ones, yet none of them has
  // started.
  EXPECT_EQ(started, 0);
  player.Frames(3);
  // Two frames have passed since the kill, and the value has not moved on.
  EXPECT_NEAR(a, 2, 1e-4);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(started, 100);
  EXPECT_NEAR(c, 0.8f, 1e-4);  // went on after each error
  // One error for each of the four frames; the 0.5 s tween is still running at 0.4 s.
  EXPECT_EQ(player->ErrorCount(), 4);
}

}  // namespace
