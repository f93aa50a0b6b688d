/*
 * Picks a label colour from the button's selection state and applies it as part of every state
 * transition. The colour block is read and written as a nested record through StateColors, which
 * adds a field description but no data.
 */
#include "ui/ButtonText.h"

namespace Orvo {
namespace {

// The colour block as a record of template fields.
struct StateColors : engine::ColorBlock {
  static void DescribeFields(engine::Fields<StateColors>& f) {
    f.Add("normalColor", &engine::ColorBlock::normalColor)
        .Add("highlightedColor", &engine::ColorBlock::highlightedColor)
        .Add("pressedColor", &engine::ColorBlock::pressedColor)
        .Add("selectedColor", &engine::ColorBlock::selectedColor)
        .Add("disabledColor", &engine::ColorBlock::disabledColor)
        .Add("colorMultiplier", &engine::ColorBlock::colorMultiplier)
        .Add("fadeDuration", &engine::ColorBlock::fadeDuration);
  }
};

}  // namespace

engine::Color ButtonText::ColorFor(SelectionState state) const {
  switch (state) {
    case SelectionState::Highlighted:
      return colorBlock.highlightedColor;
    case SelectionState::Pressed:
      return colorBlock.pressedColor;
    case SelectionState::Disabled:
      return colorBlock.disabledColor;
    case SelectionState::Selected:
      return colorBlock.selectedColor;
    case SelectionState::Normal:
      // Normal shares the final return with any value outside the enumerators.
      break;
  }
  return colorBlock.normalColor;
}

void ButtonText::DoStateTransition(SelectionState state, bool instant) {
  // Runs even without a label; `instant` matters only to this call.
  Button::DoStateTransition(state, instant);
  if (!text.IsNull()) text->SetColor(ColorFor(state));
}

void ButtonText::DescribeFields(engine::Fields<ButtonText>& fields) {
  fields.Include<engine::Button>().Add("text", &ButtonText::text);
  // The getter wraps a copy of the block, and the setter assigns only the base part back, which
  // loses nothing.
  fields.Add(
      "colorBlock", [](const ButtonText& b) { return StateColors{b.colorBlock}; },
      [](ButtonText& b, const StateColors& c) { b.colorBlock = c; });
}

}  // namespace Orvo
