/*
 * Turns pointer, selection and interactability changes into one visual state and tints a graphic
 * to match it. The pointer handlers and setters record their change and call Refresh, which works
 * out the state, returns if that state is already shown and otherwise passes it to the virtual
 * DoStateTransition. Update polls through the same path, so changes that bring no event still
 * show. Clearing shown_ makes the next Refresh apply the state again even when it is unchanged.
 */
#include "engine/ui/Selectable.h"

#include "engine/events/EventSystem.h"
#include "engine/events/PointerEventData.h"
#include "engine/object/Fields.h"
#include "engine/object/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {

// Alpha is scaled with the colour and nothing is clamped here: alpha 0.5 with multiplier 2 gives
// 1.
Color Times(Color c, float m) {
  return {c.r * m, c.g * m, c.b * m, c.a * m};
}

}  // namespace

void Selectable::Awake() {
  // The usual target is the graphic on the widget's own object.
  if (targetGraphic_.IsNull())
    targetGraphic_ = Ref<Graphic>(GetGameObject()->GetComponent<Graphic>());
}

void Selectable::OnEnable() {
  Refresh(true);
}

// The fade is killed so it stops writing to the graphic. With shown_ cleared, OnEnable applies the
// state at once even if it equals the old state_.
void Selectable::OnDisable() {
  pointerInside_ = pointerDown_ = false;
  fade_.Kill();
  shown_ = false;
}

void Selectable::Update() {
  Refresh();
}

void Selectable::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  Refresh();
}

bool Selectable::IsInteractable() const {
  return interactable_ && CanvasGroup::InteractableAt(*GetTransform());
}

void Selectable::SetColors(const ColorBlock& colors) {
  colors_ = colors;
  shown_ = false;  // show the current state in its new colour
  Refresh();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
  targetGraphic_ = Ref<Graphic>(graphic);
  shown_ = false;
  Refresh(true);
}

bool Selectable::IsSelected() const {
  const EventSystem* system = EventSystem::Find();
  return system != nullptr && system->CurrentSelected() == GetGameObject();
}

// The order of the tests is the priority. A press needs the pointer inside as well: dragging out
// with the button held falls back to Selected or Normal, and dragging back in shows Pressed again.
Selectable::SelectionState Selectable::Evaluate() const {
  if (!IsInteractable()) return SelectionState::Disabled;
  if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
  if (IsSelected()) return SelectionState::Selected;
  if (pointerInside_) return SelectionState::Highlighted;
  return SelectionState::Normal;
}

// While inactive, state_ keeps its last value. It is stored before the transition runs, so an
// override that reads CurrentState sees the new state.
void Selectable::Refresh(bool instant) {
  if (!IsActiveAndEnabled()) return;
  const SelectionState state = Evaluate();
  if (shown_ && state == state_) return;
  state_ = state;
  shown_ = true;
  DoStateTransition(state, instant);
}

// state_ is left alone, since no pointer is really down. The next Update then fades from the
// pressed colour back to the evaluated state.
void Selectable::SetPressedFromSubmit() {
  if (!IsActiveAndEnabled()) return;
  DoStateTransition(SelectionState::Pressed, true);
  shown_ = false;  // the next refresh shows the state again
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (transition_ != Transition::ColorTint) return;
  Graphic* graphic = targetGraphic_.Get();
  if (graphic == nullptr) return;
  Color target = colors_.normalColor;
  switch (state) {
    case SelectionState::Normal:
      target = colors_.normalColor;
      break;
    case SelectionState::Highlighted:
      target = colors_.highlightedColor;
      break;
    case SelectionState::Pressed:
      target = colors_.pressedColor;
      break;
    case SelectionState::Selected:
      target = colors_.selectedColor;
      break;
    case SelectionState::Disabled:
      target = colors_.disabledColor;
      break;
  }
  target = Times(target, colors_.colorMultiplier);
  // A running fade must end before either branch, or it would keep writing its own colours over
  // the new one.
  fade_.Kill();
  if (instant || colors_.fadeDuration <= 0) {
    graphic->SetColor(target);
    return;
  }
  // UI fades run on real time, so a paused game still shows presses.
  fade_ = tweens::ColorOf(*graphic, target, colors_.fadeDuration)
              .SetEase(Ease::Linear)
              .SetUnscaled(true);
}

void Selectable::OnPointerDown(PointerEventData& data) {
  if (data.button != PointerButton::Left) return;
  pointerDown_ = true;
  Refresh();
}

void Selectable::OnPointerUp(PointerEventData& data) {
  if (data.button != PointerButton::Left) return;
  pointerDown_ = false;
  Refresh();
}

void Selectable::OnPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  Refresh();
}

void Selectable::OnPointerExit(PointerEventData&) {
  pointerInside_ = false;
  Refresh();
}

namespace {

// A colour block's entries are authored as fields of the selectable itself.
template <class V>
void AddColorBlockEntry(Fields<Selectable>& f, std::string name, V ColorBlock::*entry) {
  f.Add(
      std::move(name), [entry](const Selectable& s) { return s.Colors().*entry; },
      [entry](Selectable& s, V value) {
        // Goes through SetColors rather than writing the member, so a changed entry is also shown.
        ColorBlock colors = s.Colors();
        colors.*entry = value;
        s.SetColors(colors);
      });
}

}  // namespace

void Selectable::DescribeFields(Fields<Selectable>& f) {
  // These two bypass their setters; a changed interactable_ is noticed by the next Update.
  f.Add("interactable", &Selectable::interactable_).Add("transition", &Selectable::transition_);
  AddColorBlockEntry(f, "normalColor", &ColorBlock::normalColor);
  AddColorBlockEntry(f, "highlightedColor", &ColorBlock::highlightedColor);
  AddColorBlockEntry(f, "pressedColor", &ColorBlock::pressedColor);
  AddColorBlockEntry(f, "selectedColor", &ColorBlock::selectedColor);
  AddColorBlockEntry(f, "disabledColor", &ColorBlock::disabledColor);
  AddColorBlockEntry(f, "colorMultiplier", &ColorBlock::colorMultiplier);
  AddColorBlockEntry(f, "fadeDuration", &ColorBlock::fadeDuration);
  f.Add("targetGraphic", &Selectable::targetGraphic_);
}

}  // namespace engine
