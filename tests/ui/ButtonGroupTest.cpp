/*
 * Tests a group of buttons in which the chosen one is the one that can't be clicked. Choosing, by
 * click or by name, disables that button, enables the others and passes its name to the registered
 * callback. The choice is therefore read back from the buttons' interactable flags and from the
 * names heard.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/object/GameObject.h"
#include "engine/ui/Button.h"
#include "support/TestPlayer.h"
#include "ui/ButtonGroup.h"

namespace {

using engine::Button;
using engine::GameObject;
using Orvo::ButtonGroup;
using Trace = std::vector<std::string>;

// Members are built in declaration order, so the player exists before any object is created and is
// destroyed after the other members.
struct Group {
  orvo::test::TestPlayer player;
  Button* a = NewButton("A");
  Button* b = NewButton("B");
  Button* c = NewButton("C");
  ButtonGroup* group = GameObject::Create("Tabs")->AddComponent<ButtonGroup>();
  Trace heard;

  Group() { group->buttons = {a, b, c}; }
  static Button* NewButton(const std::string& name) {
    return GameObject::Create(name, GameObject::TransformKind::Rect)->AddComponent<Button>();
  }
  // The callback keeps a pointer to this struct, so the struct must stay in place while buttons
  // can still call it.
  Callback<std::string> Recorder() {
    return std::function<void(std::string)>([this](const std::string& n) { heard.push_back(n); });
  }
  std::vector<bool> Interactable() const {
    return {a->Interactable(), b->Interactable(), c->Interactable()};
  }
};

TEST(ButtonGroupTest, ClickingChoosesOneButtonAtATime) {
  Group g;
  // Nothing is chosen until a click or a call chooses it.
  EXPECT_EQ(g.group->GetChooseBton(), std::nullopt);
  g.group->RegisterEvent(g.Recorder());
  g.b->Invoke();
  EXPECT_EQ(g.Interactable(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(g.group->GetChooseBton(), "B");
  g.c->Invoke();
  EXPECT_EQ(g.Interactable(), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(g.heard, (Trace{"B", "C"}));
}

TEST(ButtonGroupTest, ChoosingByName) {
  Group g;
  g.group->RegisterEvent(g.Recorder());
  g.group->SetChooseBton("A");
  g.group->SetChooseBton("A");  // the chosen one again: still chosen, heard again
  g.group->SetChooseBton("a");  // names match exactly, or not at all
  g.group->SetChooseBton("Missing");
  EXPECT_EQ(g.Interactable(), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(g.heard, (Trace{"A", "A"}));
  EXPECT_EQ(g.group->GetChooseBton(), "A");
}

TEST(ButtonGroupTest, RegisteringTwiceChoosesTwiceAndRemoveEventDropsEveryHandler) {
  Group g;
  g.group->RegisterEvent(g.Recorder());
  g.group->RegisterEvent(g.Recorder());
  g.a->Invoke();
  // Each registration adds its own handler, so one click is heard twice.
  EXPECT_EQ(g.heard, (Trace{"A", "A"}));
  int others = 0;
  g.a->AddListener([&] { ++others; });
  g.group->RemoveEvent();
  g.a->Invoke();
  g.b->Invoke();
  EXPECT_EQ(g.heard, (Trace{"A", "A"}));
  EXPECT_EQ(others, 0);  // handlers added by others go too
  EXPECT_EQ(g.a->ListenerCount(), 0);
  // Without a callback, choosing still works.
  g.group->SetChooseBton("B");
  EXPECT_EQ(g.Interactable(), (std::vector<bool>{true, false, true}));
}

TEST(ButtonGroupTest, AGoneGroupOrButtonIsHarmless) {
  Group g;
  g.group->RegisterEvent(g.Recorder());
  g.a->Invoke();
  engine::Object::Destroy(g.a->GetGameObject());
  // Destruction takes effect with the frame, so the group is tested with a button that is really
  // gone.
  g.player.Frames(1);
  EXPECT_EQ(g.group->GetChooseBton(), std::nullopt);
  g.group->SetChooseBton("B");  // the gone chosen button is skipped
  engine::Object::Destroy(g.group->GetGameObject());
  g.player.Frames(1);
  // The group has gone but its handler may still sit on the button. The click must neither reach
  // the recorder nor disable the button, so "B", chosen by name above, stays the last name heard.
  g.c->Invoke();
  EXPECT_EQ(g.heard, (Trace{"A", "B"}));
  EXPECT_TRUE(g.c->Interactable());
}

}  // namespace
