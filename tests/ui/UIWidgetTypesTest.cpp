/*
 * Builds a small panel from template text and checks that each widget component arrives with its
 * authored fields, its references and the state it derives on waking. The component types are
 * registered first, then the text is parsed and instantiated, and the checks read the resulting
 * objects by child name. No frame is run in between, so everything checked must already hold when
 * Instantiate returns.
 */
#include <gtest/gtest.h>

#include "engine/object/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/ui/UITypes.h"
#include "engine/ui/WidgetTypes.h"
#include "support/TestPlayer.h"
#include "ui/ButtonEffect.h"
#include "ui/ButtonGroup.h"
#include "ui/FrameImage.h"
#include "ui/OVSlider.h"
#include "ui/TweenImage.h"
#include "ui/UIWidgetTypes.h"

namespace {

using engine::GameObject;

// A tab bar with a slider, a coin animation and a pulsing arrow, as a UI author writes it.
constexpr const char* kPanel = R"({"format": 1, "objects": [{"name": "Panel",
  "components": [{"type": "ButtonGroup", "fields": {"buttons": [
      {"$ref": "Tab1", "component": "Button"}, {"$ref": "Tab2", "component": "Button"}]}}],
  "children": [
    {"name": "Tab1", "transform": {"rect": {}}, "components": [{"type": "Image"}, {"type": "Button"},
        {"type": "ButtonEffect", "fields": {"m_MaxScaleRatio": 0.9, "m_IsEffectParent": true}}]},
    {"name": "Tab2", "transform": {"rect": {}}, "components": [{"type": "Image"}, {"type": "Button"}]},
    {"name": "Slider", "transform": {"rect": {"sizeDelta": [200, 20]}}, "components": [
        {"type": "OVSlider", "fields": {"slide": {"$ref": "Slider/Handle", "component": "UIDragListener"},
          "mask": {"$ref": "Slider/Fill", "component": "RectTransform"},
          "slideFrom": -100, "slideLength": 200}}],
      "children": [{"name": "Handle", "transform": {"rect": {"anchoredPosition": [0, 3]}},
                    "components": [{"type": "UIDragListener"}]},
                   {"name": "Fill", "transform": {"rect": {"sizeDelta": [50, 12]}}}]},
    {"name": "Coin", "transform": {"rect": {}}, "components": [{"type": "Image"},
        {"type": "FrameImage", "fields": {"interval": 0.1, "autoPlay": true}}]},
    {"name": "Arrow", "transform": {"rect": {}}, "components": [{"type": "Image"},
        {"type": "TweenImage", "fields": {"tweenType": 2, "endValue": 40, "duration": 0.5, "loop": 3}}]}]}]})";

TEST(UIWidgetTypesTest, WidgetsComeFromTemplatesWithTheirFields) {
  orvo::test::TestPlayer player;
  // Registration has to come before parsing, because the template names its components by string.
  engine::RegisterUITypes();
  engine::RegisterWidgetTypes();
  Orvo::RegisterUIWidgetTypes();
  engine::Template* t = engine::Template::Parse(kPanel, "Assets/UI/Panel.tpl", player->Assets());
  GameObject* panel = t->Instantiate();
  const auto child = [panel](const char* name) {
    return panel->GetTransform()->Find(name)->GetGameObject();
  };

  auto* group = panel->GetComponent<Orvo::ButtonGroup>();
  ASSERT_EQ(group->buttons.size(), 2u);
  // The reference must lead to the very Button on this instance's Tab2, and the list keeps its
  // written order, so index 1 is the second entry.
  EXPECT_EQ(group->buttons[1].Get(), child("Tab2")->GetComponent<engine::Button>());
  auto* effect = child("Tab1")->GetComponent<ButtonEffect>();
  EXPECT_FLOAT_EQ(effect->m_MaxScaleRatio, 0.9f);
  EXPECT_TRUE(effect->m_IsEffectParent);

  auto* slider = child("Slider")->GetComponent<Orvo::OVSlider>();
  EXPECT_TRUE(slider->canDrag);
  // The template sets the slide field, not this one: the slider takes the transform from the
  // object that holds the referenced drag listener.
  EXPECT_EQ(slider->slideTrans.Get(), child("Slider")->GetTransform()->Find("Handle"));
  // Taken from the handle's authored position [0, 3], so that moving along x can keep the height.
  EXPECT_FLOAT_EQ(slider->m_posY, 3);
  // The height comes from the mask, Fill at [50, 12], not from the slider's own 200 x 20
  // rectangle.
  EXPECT_FLOAT_EQ(slider->m_rectHeight, 12);
  // The handle is authored at x 0. Value 0 puts it at slideFrom, -100, with nothing added from
  // slideLength.
  EXPECT_FLOAT_EQ(slider->slideTrans->AnchoredPosition().x, -100);  // woke at value 0

  auto* coin = child("Coin")->GetComponent<Orvo::FrameImage>();
  EXPECT_FLOAT_EQ(coin->interval, 0.1f);
  EXPECT_FALSE(coin->isPlaying);  // played and ended at once: no frames
  auto* arrow = child("Arrow")->GetComponent<Orvo::TweenImage>();
  // The template gives the enum as the number 2, which must convert to MoveY.
  EXPECT_EQ(arrow->tweenType, Orvo::TweenImage::TweenType::MoveY);
  EXPECT_EQ(arrow->loop, 3);
  EXPECT_FALSE(arrow->tweener.IsActive());  // not autoPlay
}

}  // namespace
