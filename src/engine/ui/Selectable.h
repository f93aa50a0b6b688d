#pragma once
#include "engine/events/EventHandlers.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ColorBlock.h"
#include "engine/ui/Graphic.h"

namespace engine {

template <class T>
class Fields;

// A widget that reacts to the pointer: it tracks whether the pointer is over it and pressing it,
// whether it is the selected object and whether it (and every canvas group above it) is
// interactable, and shows the resulting state. The colour-tint transition tints the target
// graphic with the state's colour from the colour block; subclasses change what a state change
// does by overriding DoStateTransition (and may call this one first).
class Selectable : public Behaviour,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler {
 public:
  // The numbers are stable (scripts see them).
  enum class SelectionState {
    Normal = 0,
    Highlighted = 1,
    Pressed = 2,
    Disabled = 3,
    Selected = 4
  };
  enum class Transition { None = 0, ColorTint = 1 };

  bool Interactable() const { return interactable_; }
  void SetInteractable(bool value);
  // Interactable, and every live canvas group above allows it.
  bool IsInteractable() const;
  Transition GetTransition() const { return transition_; }
  void SetTransition(Transition t) { transition_ = t; }
  const ColorBlock& Colors() const { return colors_; }
  void SetColors(const ColorBlock& colors);
  Graphic* TargetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* graphic);

  SelectionState CurrentState() const { return state_; }

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerEnter(PointerEventData& data) override;
  void OnPointerExit(PointerEventData& data) override;

  static void DescribeFields(Fields<Selectable>& f);

 protected:
  Selectable() = default;
  // Shows a state; `instant` skips the fade.
  virtual void DoStateTransition(SelectionState state, bool instant);
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Notices changes the pointer does not bring (selection moving away, a canvas group).
  void Update() override;
  // Works out the state and shows it when it changed.
  void Refresh(bool instant = false);
  void SetPressedFromSubmit();

 private:
  SelectionState Evaluate() const;
  bool IsSelected() const;

  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  Ref<Graphic> targetGraphic_;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
  bool shown_ = false;
  SelectionState state_ = SelectionState::Normal;
  Tween fade_;
};

}  // namespace engine
