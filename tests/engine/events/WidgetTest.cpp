/*
 * Drives buttons and scroll rects the way a user would: pointer, wheel and key events are posted
 * to a fixture, a frame is run to process them, and the resulting state, colour or content
 * position is read back. A check made before that frame would still see the old state, while
 * direct calls such as SetColors take effect without one. Small scene structs build the widgets,
 * and two subclasses show that the virtual steps can be extended. The last test builds widgets
 * from a template and copies them, with no input at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/events/EventFixture.h"
#include "engine/events/EventSystem.h"
#include "engine/player/Time.h"
#include "engine/scene/SceneSystem.h"
#include "engine/scene/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UITypes.h"
#include "engine/ui/WidgetTypes.h"

namespace {

using engine::Button;
using engine::Color;
using engine::GameObject;
using engine::ScrollRect;
using engine::Vector2;
using orvo::test::EventFixture;
using State = engine::Selectable::SelectionState;

// Gives each selection state its own colour, so the colour of the image alone tells which state
// was applied. The multiplier of 1 leaves the values unchanged, which lets tests compare them
// exactly; a fade of 0 applies them at once.
engine::ColorBlock DistinctColors(float fade) {
  engine::ColorBlock c;
  c.normalColor = {1, 1, 1, 1};
  c.highlightedColor = {1, 0, 0, 1};
  c.pressedColor = {0, 1, 0, 1};
  c.selectedColor = {0, 0, 1, 1};
  c.disabledColor = {0.5f, 0.5f, 0.5f, 0.5f};
  c.colorMultiplier = 1;
  c.fadeDuration = fade;
  return c;
}

// Members are initialised in the order they are declared: the fixture first, then the image placed
// in it, then the button added to the image's object. Keep that order, as each one uses the one
// before. The button tints this image without being told to.
struct ButtonScene {
  EventFixture f;
  engine::Image* image = f.AddImage("Button", {100, 100, 200, 100});
  Button* button = image->GetGameObject()->AddComponent<Button>();
  ButtonScene(float fade = 0) { button->SetColors(DistinctColors(fade)); }
};

// The steps share one scene and build on each other, so their order matters: each starts with the
// pointer, selection and flags that the previous one left behind.
TEST(SelectableTest, ColourTintFollowsTheState) {
  ButtonScene s;
  struct Step {
    std::string what;
    std::function<void(ButtonScene&)> act;
    State state;
    Color color;
  };
  // The image covers x 100 to 300 and y 100 to 200, so the first point lies on it and the second
  // well outside.
  const Vector2 in{150, 150}, out{600, 900};
  const std::vector<Step> steps = {
      {"start", [](ButtonScene&) {}, State::Normal, {1, 1, 1, 1}},
      {"pointer over it", [&](ButtonScene& b) { b.f.Move(in); }, State::Highlighted, {1, 0, 0, 1}},
      {"pressed", [&](ButtonScene& b) { b.f.Down(in); }, State::Pressed, {0, 1, 0, 1}},
      {"pressed and dragged off",
       [&](ButtonScene& b) { b.f.Move(out); },
       State::Selected,
       {0, 0, 1, 1}},
      {"released outside: still selected",
       [&](ButtonScene& b) { b.f.Up(out); },
       State::Selected,
       {0, 0, 1, 1}},
      {"not interactable",
       [](ButtonScene& b) { b.button->SetInteractable(false); },
       State::Disabled,
       {0.5f, 0.5f, 0.5f, 0.5f}},
      {"interactable, selection elsewhere",
       [](ButtonScene& b) {
         // Both calls are needed to get back to Normal: the press had selected the button, and the
         // pointer is still outside at (600, 900).
         b.button->SetInteractable(true);
         engine::EventSystem::Current().SetSelected(nullptr);
       },
       State::Normal,
       {1, 1, 1, 1}},
      {"a canvas group above that is not interactable",
       [](ButtonScene& b) {
         // The button's own flag is still true here; the group on the canvas object above it is
         // enough to disable it.
         b.f.canvas->GetGameObject()->AddComponent<engine::CanvasGroup>()->SetInteractable(false);
       },
       State::Disabled,
       {0.5f, 0.5f, 0.5f, 0.5f}},
  };
  for (const Step& step : steps) {
    step.act(s);
    s.f.Frame();
    EXPECT_EQ(s.button->CurrentState(), step.state) << step.what;
    const Color c = s.image->GetColor();
    EXPECT_EQ((std::vector<float>{c.r, c.g, c.b, c.a}),
              (std::vector<float>{step.color.r, step.color.g, step.color.b, step.color.a}))
        << step.what;
  }
}

TEST(SelectableTest, TintsFadeOnRealTimeAndTheMultiplierScales) {
  ButtonScene s(0.2f);
  // With scaled time stopped, a fade that ran on it would leave green at 1.
  engine::Time::SetTimeScale(0);
  s.f.Move({150, 150});
  s.f.Frame();  // the fade starts in this frame's input and runs 0.1 s of real time in it
  // Green fades from 1 (normal) to 0 (highlighted) over 0.2 s, so 0.1 s brings it halfway, to 0.5.
  // The next frame completes it.
  EXPECT_NEAR(s.image->GetColor().g, 0.5f, 1e-4);
  s.f.Frame();
  EXPECT_EQ(s.image->GetColor().g, 0);
  engine::ColorBlock colors = DistinctColors(0);
  colors.colorMultiplier = 0.5f;
  // The new colours apply without a frame because their fade is 0. The pointer is still on the
  // button, so red is the highlighted 1 * 0.5 = 0.5.
  s.button->SetColors(colors);
  EXPECT_EQ(s.image->GetColor().r, 0.5f);
}

TEST(ButtonTest, ListenersRunOnClickAndSubmitAndCanBeRemoved) {
  ButtonScene s;
  std::vector<std::string> calls;
  const int first = s.button->AddListener([&] { calls.push_back("first"); });
  // Declared ahead of the call because the listener captures it by reference and reads the id only
  // when it runs, after the assignment.
  int second = 0;
  second = s.button->AddListener([&] {
    calls.push_back("second");
    s.button->RemoveListener(second);  // from inside a click: applies from the next one
  });
  // An exception in one listener is counted as an error and does not keep the later ones from
  // running: "last" is still called.
  s.button->AddListener([] { throw std::runtime_error("listener failed"); });
  s.button->AddListener([&] { calls.push_back("last"); });
  s.f.Click({150, 150});
  s.f.Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "last"}));
  EXPECT_EQ(s.f.player->ErrorCount(), 1);

  // The clicked button is selected: the confirm key submits it.
  calls.clear();
  engine::InputEvent key;
  key.type = engine::InputEvent::Type::KeyDown;
  key.key = engine::Key::Return;
  engine::EventSystem::Current().Post(key);
  s.f.Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));

  calls.clear();
  // An id can be removed once; the second attempt finds nothing and returns false.
  EXPECT_TRUE(s.button->RemoveListener(first));
  EXPECT_FALSE(s.button->RemoveListener(first));
  s.button->SetInteractable(false);
  s.f.Click({150, 150});
  s.f.Frame();
  EXPECT_TRUE(calls.empty());
  // Made interactable again so that the next click can fail to call anything only because the
  // listeners are gone.
  s.button->SetInteractable(true);
  s.button->RemoveAllListeners();
  s.f.Click({150, 150});
  s.f.Frame();
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(s.button->ListenerCount(), 0);
}

// A 200 x 600 content hanging from the top edge of the scroll rect's own rectangle, scrolling
// vertically.
template <class S = ScrollRect>
S* VerticalScroll(engine::Image& view, engine::RectTransform*& content) {
  // The type parameter lets a test attach a subclass of ScrollRect. The content comes back through
  // the reference parameter, the scroll rect as the result.
  auto* scroll = view.GetGameObject()->AddComponent<S>();
  content = GameObject::Create("Content", GameObject::TransformKind::Rect)->GetRectTransform();
  content->SetParent(view.GetTransform(), false);
  // Anchors and pivot at (0, 1) pin the content's top left corner to that of the view. At y = 0
  // the top edges meet, and a larger y moves the content up. With a view 200 high, 600 - 200 = 400
  // units are hidden, so y runs from 0 at the top to 400 at the bottom.
  content->SetAnchorMin({0, 1});
  content->SetAnchorMax({0, 1});
  content->SetPivot({0, 1});
  content->SetSizeDelta({200, 600});
  content->SetAnchoredPosition({0, 0});
  scroll->SetContent(content);
  scroll->horizontal = false;
  return scroll;
}

// A 200 x 200 viewport at (100, 100) with that content.
struct ScrollScene {
  explicit ScrollScene(ScrollRect::MovementType type) {
    scroll = VerticalScroll(*f.AddImage("View", {100, 100, 200, 200}), content);
    scroll->movementType = type;
    // The listener keeps a pointer to this scene, so the scene must stay where it is for as long
    // as the listener can be called.
    scroll->AddValueChangedListener([this](Vector2 v) { values.push_back(v.y); });
    f.Frame();
  }
  // Drags from y0 by the steps, one frame per step, then releases.
  void Drag(float y0, const std::vector<float>& steps) {
    // The steps are offsets from the previous position, not from y0: Drag(150, {20, 100}) moves
    // the pointer to 170 and then to 270. The release happens at the last position and gets a
    // frame of its own.
    f.Down({200, y0});
    f.Frame();
    float y = y0;
    for (const float step : steps) {
      y += step;
      f.Move({200, y});
      f.Frame();
    }
    f.Up({200, y});
    f.Frame();
  }
  float Y() const { return content->AnchoredPosition().y; }

  // At 1/30 s per frame, Frame(30) is one second and Frame(150) five.
  EventFixture f{1.0 / 30};
  ScrollRect* scroll = nullptr;
  engine::RectTransform* content = nullptr;
  std::vector<float> values;
};

TEST(ScrollRectTest, DragMovesTheContentAndReportsTheNormalisedPosition) {
  ScrollScene s(ScrollRect::MovementType::Clamped);
  // The normalised position is 1 at the top and 0 at the bottom, the reverse of the content's y.
  EXPECT_NEAR(s.scroll->VerticalNormalizedPosition(), 1, 1e-4);
  // Without inertia the content stays where the drag left it, so the position can be compared with
  // an exact value.
  s.scroll->inertia = false;
  s.Drag(150, {20, 100});  // the drag starts once past the threshold, at +20
  EXPECT_NEAR(s.Y(), 100, 1e-3);
  ASSERT_FALSE(s.values.empty());
  EXPECT_NEAR(s.values.back(), 0.75f, 1e-4);  // 100 of the 400 hidden units
  s.scroll->SetVerticalNormalizedPosition(0);
  EXPECT_NEAR(s.Y(), 400, 1e-3);
  s.scroll->SetNormalizedPosition({0, 0.5f});
  EXPECT_NEAR(s.Y(), 200, 1e-3);
}

TEST(ScrollRectTest, PastTheEdgeClampedStopsAndElasticSpringsBack) {
  ScrollScene clamped(ScrollRect::MovementType::Clamped);
  // Pulls down by 100 after the drag has started. The content is already at the top, so it stays
  // at 0.
  clamped.Drag(250, {-20, -100});
  EXPECT_EQ(clamped.Y(), 0);

  ScrollScene elastic(ScrollRect::MovementType::Elastic);
  // All three events are handled in one frame, so the pull is measured before the spring has had
  // further frames to act.
  elastic.f.Down({200, 250});
  elastic.f.Move({200, 230});
  elastic.f.Move({200, 130});
  elastic.f.Frame();
  const float pulled = elastic.Y();
  EXPECT_LT(pulled, -20);   // pulled past the top edge...
  EXPECT_GT(pulled, -100);  // ...by less than the pointer moved
  elastic.f.Up({200, 130});
  elastic.f.Frame(30);  // a second
  EXPECT_NEAR(elastic.Y(), 0, 0.5f);
  // Compared exactly: the spring has to come to a full stop, not just slow down.
  EXPECT_EQ(elastic.scroll->Velocity(), Vector2{});
}

TEST(ScrollRectTest, InertiaCoastsAfterReleaseAndComesToRest) {
  ScrollScene s(ScrollRect::MovementType::Clamped);
  // The first step starts the drag and the other two move the content up by about 60, far from the
  // end at 400, which leaves room to coast.
  s.Drag(110, {20, 30, 30});
  const float released = s.Y();
  EXPECT_GT(s.scroll->Velocity().y, 0);
  s.f.Frame(5);
  EXPECT_GT(s.Y(), released);  // still moving
  s.f.Frame(150);
  const float rest = s.Y();
  EXPECT_EQ(s.scroll->Velocity(), Vector2{});
  s.f.Frame(5);
  EXPECT_EQ(s.Y(), rest);
  EXPECT_LE(rest, 400);  // clamped: never past the bottom end

  // Left alone, this speed would be worth about 500 / 30 = 17 units in a frame; stopping before
  // the frame runs must cancel it.
  s.scroll->SetVelocity({0, 500});
  s.scroll->StopMovement();
  s.f.Frame();
  EXPECT_EQ(s.Y(), rest);
}

TEST(ScrollRectTest, TheWheelScrollsBySensitivity) {
  ScrollScene s(ScrollRect::MovementType::Clamped);
  s.scroll->scrollSensitivity = 30;
  engine::InputEvent wheel;
  wheel.type = engine::InputEvent::Type::Scroll;
  wheel.position = {200, 200};
  // The content moves by minus the wheel amount times the sensitivity: 2 * 30 = 60 up.
  wheel.scroll = {0, -2};  // towards the user: content moves up, the list shows what is below
  engine::EventSystem::Current().Post(wheel);
  s.f.Frame();
  EXPECT_NEAR(s.Y(), 60, 1e-3);
  // 5 * 30 = 150 down from 60 would give -90, which is clamped to the top at 0.
  wheel.scroll = {0, 5};
  engine::EventSystem::Current().Post(wheel);
  s.f.Frame();
  EXPECT_EQ(s.Y(), 0);
}

}  // namespace

namespace {

// What a text-tinting button does: the base transition first, then its own step.
class LabelledButton : public engine::Button {
 public:
  // The states in the order in which they were applied, the latest at the back.
  std::vector<State> shown;

 protected:
  void DoStateTransition(State state, bool instant) override {
    Button::DoStateTransition(state, instant);
    shown.push_back(state);
  }
};

// A scroll rect that only takes drags while its content lies strictly inside a range.
class RangedScrollRect : public engine::ScrollRect {
 public:
  float upper = 50;
  void OnDrag(engine::PointerEventData& data) override {
    const float y = Content()->AnchoredPosition().y;
    // Checked before the base runs, so a drag event that arrives with the content at the limit
    // changes nothing.
    if (y >= upper) return;
    ScrollRect::OnDrag(data);
    // One event can carry the content past the limit, so the result is also cut back afterwards:
    // from 0, a move of 100 ends at 50.
    if (Content()->AnchoredPosition().y > upper) {
      SetContentAnchoredPosition({Content()->AnchoredPosition().x, upper});
    }
  }
};

TEST(WidgetOverrideTest, SubclassesExtendTheStateStepAndTheDragStep) {
  EventFixture f;
  engine::Image* image = f.AddImage("Label", {100, 100, 200, 100});
  auto* button = image->GetGameObject()->AddComponent<LabelledButton>();
  button->SetColors(DistinctColors(0));
  f.Move({150, 150});
  f.Down({150, 150});
  f.Frame();
  // Stops the test here if too few states were recorded, before back() is read.
  ASSERT_GE(button->shown.size(), 2u);
  EXPECT_EQ(button->shown.back(), State::Pressed);
  EXPECT_EQ(image->GetColor().r, 0);  // the base tint ran too: pressed is green

  EventFixture g;
  engine::Image* view = g.AddImage("View", {100, 100, 200, 200});
  engine::RectTransform* content = nullptr;
  auto* scroll = VerticalScroll<RangedScrollRect>(*view, content);
  // Only the drag step should move the content in this part.
  scroll->inertia = false;
  g.Down({200, 110});
  g.Move({200, 130});
  g.Move({200, 230});  // would move the content up by 100: stopped at the range's end
  g.Move({200, 290});  // at the end: ignored
  g.Frame();
  EXPECT_EQ(content->AnchoredPosition().y, 50);
}

}  // namespace

namespace {

// Both ways a widget comes into being from authored data: a template instance, and a live copy
// of that instance, whose references lead into the copy.
TEST(WidgetFieldsTest, AuthoredFieldsOfButtonsAndScrollRectsLoadFromTemplatesAndCopy) {
  orvo::test::TestPlayer player;
  // The template names its component types as strings, so the types are registered before it is
  // parsed.
  engine::RegisterUITypes();
  engine::RegisterWidgetTypes();
  engine::Template* t = engine::Template::Parse(
      R"({"format": 1, "objects": [{"name": "Panel", "transform": {"rect": {}}, "components": [
        {"type": "Button", "fields": {"interactable": false, "transition": 0,
          "pressedColor": [1, 0, 0, 1], "fadeDuration": 0.5, "colorMultiplier": 2,
          "targetGraphic": {"$ref": "Content", "component": "Image"}}},
        {"type": "ScrollRect", "fields": {"horizontal": false, "movementType": 2,
          "elasticity": 0.3, "inertia": false, "decelerationRate": 0.5, "scrollSensitivity": 20,
          "content": {"$ref": "Content", "component": "RectTransform"}}},
        {"type": "GraphicRaycaster"}],
        "children": [{"name": "Content", "transform": {"rect": {}},
          "components": [{"type": "Image"}]}]}]})",
      "Assets/UI/Panel.tpl", player->Assets());
  GameObject* instance = t->Instantiate();
  GameObject* liveCopy = player->Scenes().Instantiate(*instance);
  // The same checks run on both objects, and each looks up its own "Content" child. A copy whose
  // references still led to the first instance would fail in the second round.
  for (GameObject* made : {instance, liveCopy}) {
    SCOPED_TRACE(made == instance ? "template instance" : "live copy");
    GameObject* content = made->GetTransform()->Find("Content")->GetGameObject();
    auto* button = made->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->Interactable());
    EXPECT_EQ(button->GetTransition(), engine::Selectable::Transition::None);
    EXPECT_EQ(button->Colors().pressedColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(button->Colors().fadeDuration, 0.5f);
    EXPECT_EQ(button->Colors().colorMultiplier, 2);
    EXPECT_EQ(button->TargetGraphic(), content->GetComponent<engine::Image>());
    auto* scroll = made->GetComponent<ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(scroll->horizontal);
    // Not set in the template, so this is the default.
    EXPECT_TRUE(scroll->vertical);
    EXPECT_EQ(scroll->movementType, ScrollRect::MovementType::Clamped);
    EXPECT_EQ(scroll->elasticity, 0.3f);
    EXPECT_FALSE(scroll->inertia);
    EXPECT_EQ(scroll->decelerationRate, 0.5f);
    EXPECT_EQ(scroll->scrollSensitivity, 20);
    EXPECT_EQ(scroll->Content(), content->GetRectTransform());
    // No viewport was authored: the scroll rect's own rectangle stands in.
    EXPECT_EQ(scroll->Viewport(), made->GetRectTransform());
    EXPECT_NE(made->GetComponent<engine::GraphicRaycaster>(), nullptr);
  }
}

}  // namespace
