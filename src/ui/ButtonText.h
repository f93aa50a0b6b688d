#pragma once
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/Text.h"

namespace Orvo {

// A button that also tints its label by state: after the button's own transition, `text` (if
// set) takes at once, without a fade, the colour of the new state from `colorBlock`. Authored
// as a Button plus "text" and "colorBlock" ({"normalColor": [r, g, b, a], ...}).
class ButtonText : public engine::Button {
 public:
  engine::Ref<engine::Text> text;
  engine::ColorBlock colorBlock = engine::ColorBlock::Default();

  // The colour the label shows in `state`.
  engine::Color ColorFor(SelectionState state) const;

  static void DescribeFields(engine::Fields<ButtonText>& fields);

 protected:
  void DoStateTransition(SelectionState state, bool instant) override;
};

}  // namespace Orvo
