/*
 * Tests a button that recolours its label along with its state. The first test drives pointer
 * events through hover, press, release and disabling, stepping a frame before it reads each
 * colour. The second builds the same kind of button from a template and checks that its references
 * and colours arrive.
 */
#include <gtest/gtest.h>

#include "engine/events/EventFixture.h"
#include "engine/object/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/Text.h"
#include "engine/ui/UITypes.h"
#include "engine/ui/WidgetTypes.h"
#include "ui/ButtonText.h"
#include "ui/UIWidgetTypes.h"

namespace {

using engine::Color;
using engine::GameObject;
using Orvo::ButtonText;

TEST(ButtonTextTest, TheLabelTakesEachStatesColourAtOnce) {
  orvo::test::EventFixture f;
  // The pointer at (150, 150) falls inside this rectangle, and (600, 1000) falls outside it.
  engine::Image* image = f.AddImage("Ok", {100, 100, 200, 100});
  auto* label =
      GameObject::Create("Label", GameObject::TransformKind::Rect)->AddComponent<engine::Text>();
  label->GetTransform()->SetParent(image->GetTransform(), false);
  auto* button = image->GetGameObject()->AddComponent<ButtonText>();
  button->SetTargetGraphic(image);
  button->text = label;
  button->colorBlock.normalColor = {1, 1, 1, 1};
  button->colorBlock.highlightedColor = {1, 1, 0, 1};
  button->colorBlock.pressedColor = {1, 0, 0, 1};
  button->colorBlock.disabledColor = {0.5f, 0.5f, 0.5f, 1};
  f.Move({150, 150});
  f.Frame();
  // One frame is enough: the label jumps to the highlighted colour without a fade.
  EXPECT_EQ(label->GetColor(), Color(1, 1, 0, 1));
  f.Down({150, 150});
  f.Frame();
  EXPECT_EQ(label->GetColor(), Color(1, 0, 0, 1));
  f.Up({150, 150});
  // Moving away after the release ends the hover and leaves the button selected by its click.
  f.Move({600, 1000});
  f.Frame();
  EXPECT_EQ(button->CurrentState(), engine::Selectable::SelectionState::Selected);
  // The pointer is over the button again, so the disabled colour has to win over the highlighted
  // one.
  f.Move({150, 150});
  button->SetInteractable(false);
  f.Frame();
  EXPECT_EQ(label->GetColor(), Color(0.5f, 0.5f, 0.5f, 1));
  // The button's own transition ran too: its graphic fades to the disabled tint.
  f.Frame(3);
  EXPECT_EQ(image->GetColor(), button->Colors().disabledColor);
}

TEST(ButtonTextTest, AuthoredAsAButtonWithALabelAndItsColours) {
  orvo::test::TestPlayer player;
  // The template names its components by type, so the types are registered before it is parsed.
  engine::RegisterUITypes();
  engine::RegisterWidgetTypes();
  Orvo::RegisterUIWidgetTypes();
  engine::Template* t = engine::Template::Parse(
      R"({"format": 1, "objects": [{"name": "Ok", "components": [
        {"type": "ButtonText", "fields": {"interactable": false, "text": {"$ref": "Label", "component": "Text"},
          "colorBlock": {"normalColor": [0, 0, 1, 1], "disabledColor": [0, 1, 0, 1]}}}],
        "children": [{"name": "Label", "components": [{"type": "Text"}]}]}]})",
      "Assets/UI/Ok.tpl", player->Assets());
  auto* b = t->Instantiate()->GetComponent<ButtonText>();
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->Interactable());
  // The label is a child listed after the button's own fields, so the reference has to resolve to
  // an object further on in the template.
  ASSERT_NE(b->text.Get(), nullptr);
  EXPECT_EQ(b->colorBlock.normalColor, Color(0, 0, 1, 1));
  // The template leaves pressedColor out, and an omitted colour keeps its default.
  EXPECT_EQ(b->colorBlock.pressedColor, engine::ColorBlock::Default().pressedColor);
  // The button was authored as not interactable, so its first frame gives the label the disabled
  // colour.
  player.Frames(1);
  EXPECT_EQ(b->text->GetColor(), Color(0, 1, 0, 1));
}

}  // namespace
