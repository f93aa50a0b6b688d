// The pointer listeners and the small widgets of UI templates, for scripts.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bindings/BindingList.h"
#include "engine/events/PointerEventData.h"
#include "engine/tween/Tween.h"
#include "lua/Class.h"
#include "ui/ButtonGroup.h"
#include "ui/ButtonText.h"
#include "ui/FrameImage.h"
#include "ui/OVSlider.h"
#include "ui/UIClickListener.h"
#include "ui/UIDoubleClickListener.h"
#include "ui/UIDownListener.h"
#include "ui/UIDragListener.h"
#include "ui/UIEnterListener.h"
#include "ui/UIMultiClickListener.h"
#include "ui/ValueTweenManager.h"

namespace orvo::bindings {
namespace {

using lua::Class;

// A listener owns the script function it is given: it is dropped when the listener goes.
template <class L>
void RegisterEvent(L& listener, typename L::Event callback) {
  // The owner is set before the move, because afterwards the local callback no longer holds the
  // function and its tie to this listener would be lost.
  callback.SetOwner(&listener);
  listener.RegisterEvent(std::move(callback));
}
template <class L>
void RemoveEvent(L& listener) {
  listener.RemoveEvent();
}
template <class L>
void Clear(L& listener) {
  listener.Clear();
}
template <class L>
void SetId(L& listener, int id) {
  listener.SetId(id);
}
// Reads the field itself, while a write to the same script property goes through SetId, so an
// assignment takes the same path as a call of the method.
template <class L>
int Id(L& listener) {
  return listener.id;
}

// Scripts raise a listener's events by hand (a tutorial pressing a button for the player);
// the event data they may pass has no meaning here and is ignored.
template <class L, void (L::*Handler)(engine::PointerEventData&)>
void Raise(L& listener) {
  // Each raise builds its own default event data, so nothing carries over from one simulated event
  // to the next. The object is local: a handler must not keep a reference to it, as it is gone
  // once Raise returns.
  engine::PointerEventData data;
  (listener.*Handler)(data);
}
template <class L, void (L::*Handler)(engine::PointerEventData&)>
void RaiseWith(L& listener, const lua::LuaRef& /*eventData*/) {
  // Forwards to the form without data, so a script gets the same result whether or not it passes
  // an argument.
  Raise<L, Handler>(listener);
}

// What every listener offers.
template <class L>
Class<L>& Listener(Class<L>& c) {
  // Returns the Class it was given, so that a caller can chain further members onto it. The word
  // "template" is required because the type of c depends on L; without it the compiler would read
  // the following "<" as a comparison.
  return c.template Base<engine::Behaviour>()
      .template Method<&RegisterEvent<L>>("RegisterEvent")
      .template Method<&RemoveEvent<L>>("RemoveEvent")
      .template Method<&Clear<L>>("Clear")
      .template Method<&SetId<L>>("SetId")
      .template Property<&Id<L>, &SetId<L>>("id");
}

// Registers one event under one script name in two forms, with and without event data. The handler
// is a template argument rather than a captured value, so each event gets its own pair of plain
// functions and no state has to be stored.
template <class L, void (L::*On)(engine::PointerEventData&)>
Class<L>& Handler(Class<L>& c, const char* name) {
  return c.template Method<&Raise<L, On>, &RaiseWith<L, On>>(name);
}

void BindListeners(lua::LuaState& state) {
  using namespace Orvo;
  // The listener classes are named variables because Listener and Handler take a non-const
  // reference, which cannot bind to a temporary.
  Class<UIClickListener> click(state, "Orvo.UIClickListener");
  Handler<UIClickListener, &UIClickListener::OnPointerClick>(Listener(click), "OnPointerClick");

  Class<UIDoubleClickListener> doubleClick(state, "Orvo.UIDoubleClickListener");
  // Listener runs first, as the argument, then Handler adds the event and returns the same Class,
  // which is what allows interval to be chained on. That one is bound as the member itself, with
  // no getter or setter in between.
  Handler<UIDoubleClickListener, &UIDoubleClickListener::OnPointerClick>(Listener(doubleClick),
                                                                         "OnPointerClick")
      .Field<&UIDoubleClickListener::interval>("interval");

  Class<UIMultiClickListener> multiClick(state, "Orvo.UIMultiClickListener");
  Handler<UIMultiClickListener, &UIMultiClickListener::OnPointerClick>(Listener(multiClick),
                                                                       "OnPointerClick")
      .Field<&UIMultiClickListener::interval>("interval");

  Class<UIDownListener> down(state, "Orvo.UIDownListener");
  Handler<UIDownListener, &UIDownListener::OnPointerDown>(Listener(down), "OnPointerDown");
  // Takes the class directly, since the line above has already added the shared members; wrapping
  // it in Listener again would register them a second time.
  Handler<UIDownListener, &UIDownListener::OnPointerUp>(down, "OnPointerUp");

  Class<UIDragListener> drag(state, "Orvo.UIDragListener");
  // Drag and enter listeners get just the shared members: scripts can subscribe to them, but no
  // method for raising their events by hand is bound here.
  Listener(drag);
  Class<UIEnterListener> enter(state, "Orvo.UIEnterListener");
  Listener(enter);
}

// ---- ButtonGroup ----
void GroupRegisterEvent(Orvo::ButtonGroup& group, Callback<std::string> callback) {
  // The same order as for the listeners: owner first, then the move. The group needs its own
  // function because its callback takes a string and it is bound without Clear and id.
  callback.SetOwner(&group);
  group.RegisterEvent(std::move(callback));
}
void GroupRemoveEvent(Orvo::ButtonGroup& group) {
  group.RemoveEvent();
}
void SetChooseBton(Orvo::ButtonGroup& group, const std::string& name) {
  group.SetChooseBton(name);
}
std::optional<std::string> GetChooseBton(Orvo::ButtonGroup& group) {
  return group.GetChooseBton();
}
// Builds a new list in the group's order, and an entry whose Get gives null keeps its place, so
// positions match. Changing the result does not change the group; it has to be assigned back
// through SetButtons.
std::vector<engine::Button*> Buttons(Orvo::ButtonGroup& group) {
  std::vector<engine::Button*> out;
  for (const auto& b : group.buttons)
    out.push_back(b.Get());
  return out;
}
void SetButtons(Orvo::ButtonGroup& group, std::vector<engine::Button*> buttons) {
  // Replaces the whole list rather than adding to it, so an empty vector leaves the group without
  // buttons.
  group.buttons.assign(buttons.begin(), buttons.end());
}

// ---- ButtonText ----
engine::Text* TextOf(Orvo::ButtonText& b) {
  return b.text.Get();
}
void SetTextOf(Orvo::ButtonText& b, engine::Text* text) {
  b.text = text;
}
// Hands out a copy, so a script that edits a colour on the result alters the copy alone. To change
// the button it must read the block, edit it and assign it back.
std::shared_ptr<engine::ColorBlock> ColorBlockOf(Orvo::ButtonText& b) {
  return std::make_shared<engine::ColorBlock>(b.colorBlock);
}
void SetColorBlockOf(Orvo::ButtonText& b, std::shared_ptr<engine::ColorBlock> colors) {
  // Checked before the write, so a failed assignment leaves the old colours in place. On success
  // the value is copied, and later edits to the script's object do not reach the button.
  if (!colors) throw std::invalid_argument("colorBlock needs an Engine.ColorBlock");
  b.colorBlock = *colors;
}

// ---- OVSlider ----
void SliderRegisterEvent(Orvo::OVSlider& slider, Callback<float> callback) {
  callback.SetOwner(&slider);
  slider.RegisterEvent(std::move(callback));
}
void SliderRemoveEvent(Orvo::OVSlider& slider) {
  slider.RemoveEvent();
}
void SliderClear(Orvo::OVSlider& slider) {
  slider.Clear();
}
void SetSlideValue(Orvo::OVSlider& slider, float value) {
  slider.SetSlideValue(value);
}
float GetSlideValue(Orvo::OVSlider& slider) {
  return slider.GetSlideValue();
}
Orvo::UIDragListener* Slide(Orvo::OVSlider& slider) {
  return slider.slide.Get();
}
void SetSlide(Orvo::OVSlider& slider, Orvo::UIDragListener* slide) {
  slider.slide = slide;
}
engine::RectTransform* Mask(Orvo::OVSlider& slider) {
  return slider.mask.Get();
}
void SetMask(Orvo::OVSlider& slider, engine::RectTransform* mask) {
  slider.mask = mask;
}

// ---- FrameImage ----
void StartAni(Orvo::FrameImage& f) {
  f.StartAni();
}
void StopAni(Orvo::FrameImage& f) {
  f.StopAni();
}
engine::Image* ImageOf(Orvo::FrameImage& f) {
  return f.image.Get();
}
void SetImageOf(Orvo::FrameImage& f, engine::Image* image) {
  f.image = image;
}
std::vector<engine::Sprite*> Frames(Orvo::FrameImage& f) {
  std::vector<engine::Sprite*> out;
  for (const auto& s : f.frames)
    out.push_back(s.Get());
  return out;
}
void SetFrames(Orvo::FrameImage& f, std::vector<engine::Sprite*> frames) {
  // The argument is a separate vector, so clearing the member first cannot empty the source, even
  // when the list came from Frames of the same widget. A null sprite still gets an entry, which
  // keeps the later frames at their positions.
  f.frames.clear();
  for (engine::Sprite* s : frames)
    f.frames.emplace_back(s);
}

// ---- ValueTweenManager ----
std::shared_ptr<engine::Tween> FloatTo(float from, float to, float duration,
                                       Callback<float> callback) {
  // Moves the result of To into shared storage, so that the script's handle can outlive this call.
  // No owner is set on the callback here, unlike in the RegisterEvent functions: this code ties it
  // to no component.
  return std::make_shared<engine::Tween>(
      Orvo::ValueTweenManager::To(from, to, duration, std::move(callback)));
}
std::shared_ptr<engine::Tween> IntTo(int from, int to, float duration, Callback<int> callback) {
  return std::make_shared<engine::Tween>(
      Orvo::ValueTweenManager::To(from, to, duration, std::move(callback)));
}
Orvo::ValueTweenManager* TweenManager() {
  return Orvo::ValueTweenManager::Instance();
}

void BindWidgets(lua::LuaState& state) {
  using namespace Orvo;
  // Temporaries are enough for these classes, as each is described in a single chain and no later
  // statement adds to it.
  Class<ButtonGroup>(state, "Orvo.ButtonGroup")
      .Base<engine::Behaviour>()
      .Method<&SetChooseBton>("SetChooseBton")
      .Method<&GetChooseBton>("GetChooseBton")
      .Method<&GroupRegisterEvent>("RegisterEvent")
      .Method<&GroupRemoveEvent>("RemoveEvent")
      .Property<&Buttons, &SetButtons>("buttons");
  // The colour block goes through a pair of functions instead of a Field, because reading has to
  // copy it and writing has to reject null.
  Class<ButtonText>(state, "Orvo.ButtonText")
      .Base<engine::Button>()
      .Property<&TextOf, &SetTextOf>("text")
      .Property<&ColorBlockOf, &SetColorBlockOf>("colorBlock");
  Class<OVSlider>(state, "Orvo.OVSlider")
      .Base<engine::Behaviour>()
      .Method<&SliderClear>("Clear")
      .Method<&SliderRegisterEvent>("RegisterEvent")
      .Method<&SliderRemoveEvent>("RemoveEvent")
      .Method<&SetSlideValue>("SetSlideValue")
      .Method<&GetSlideValue>("GetSlideValue")
      .Property<&Slide, &SetSlide>("slide")
      .Property<&Mask, &SetMask>("mask")
      .Field<&OVSlider::canDrag>("canDrag");
  Class<FrameImage>(state, "Orvo.FrameImage")
      .Base<engine::Behaviour>()
      .Method<&StartAni>("StartAni")
      .Method<&StopAni>("StopAni")
      .Property<&ImageOf, &SetImageOf>("image")
      .Field<&FrameImage::interval>("interval")
      .Field<&FrameImage::autoPlay>("autoPlay")
      .Property<&Frames, &SetFrames>("frames");
  // Script numbers cannot tell the two forms apart: To is the float form, ToInt the integer one.
  Class<ValueTweenManager>(state, "Orvo.ValueTweenManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&TweenManager>("Instance")
      .ScriptStatic<&FloatTo>("To")
      .ScriptStatic<&IntTo>("ToInt");
}

}  // namespace

void BindUIWidgets(lua::LuaState& state) {
  // Listeners go first, so UIDragListener is already registered when the slide property of
  // OVSlider, which hands one out, is bound.
  BindListeners(state);
  BindWidgets(state);
}

}  // namespace orvo::bindings
