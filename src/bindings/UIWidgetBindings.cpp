// The pointer listeners and the small widgets of UI templates, for scripts.
#include <utility>

#include "bindings/BindingList.h"
#include "engine/events/PointerEventData.h"
#include "lua/Class.h"
#include "ui/UIClickListener.h"
#include "ui/UIDoubleClickListener.h"
#include "ui/UIDownListener.h"
#include "ui/UIDragListener.h"
#include "ui/UIEnterListener.h"
#include "ui/UIMultiClickListener.h"

namespace orvo::bindings {
namespace {

using lua::Class;

// A listener owns the script function it is given: it is dropped when the listener goes.
template <class L>
void RegisterEvent(L& listener, typename L::Event callback) {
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
template <class L>
int Id(L& listener) {
  return listener.id;
}

// Scripts raise a listener's events by hand (a tutorial pressing a button for the player);
// the event data they may pass has no meaning here and is ignored.
template <class L, void (L::*Handler)(engine::PointerEventData&)>
void Raise(L& listener) {
  engine::PointerEventData data;
  (listener.*Handler)(data);
}
template <class L, void (L::*Handler)(engine::PointerEventData&)>
void RaiseWith(L& listener, const lua::LuaRef& /*eventData*/) {
  Raise<L, Handler>(listener);
}

// What every listener offers.
template <class L>
Class<L>& Listener(Class<L>& c) {
  return c.template Base<engine::Behaviour>()
      .template Method<&RegisterEvent<L>>("RegisterEvent")
      .template Method<&RemoveEvent<L>>("RemoveEvent")
      .template Method<&Clear<L>>("Clear")
      .template Method<&SetId<L>>("SetId")
      .template Property<&Id<L>, &SetId<L>>("id");
}

template <class L, void (L::*On)(engine::PointerEventData&)>
Class<L>& Handler(Class<L>& c, const char* name) {
  return c.template Method<&Raise<L, On>, &RaiseWith<L, On>>(name);
}

void BindListeners(lua::LuaState& state) {
  using namespace Orvo;
  Class<UIClickListener> click(state, "Orvo.UIClickListener");
  Handler<UIClickListener, &UIClickListener::OnPointerClick>(Listener(click), "OnPointerClick");

  Class<UIDoubleClickListener> doubleClick(state, "Orvo.UIDoubleClickListener");
  Handler<UIDoubleClickListener, &UIDoubleClickListener::OnPointerClick>(Listener(doubleClick),
                                                                         "OnPointerClick")
      .Field<&UIDoubleClickListener::interval>("interval");

  Class<UIMultiClickListener> multiClick(state, "Orvo.UIMultiClickListener");
  Handler<UIMultiClickListener, &UIMultiClickListener::OnPointerClick>(Listener(multiClick),
                                                                       "OnPointerClick")
      .Field<&UIMultiClickListener::interval>("interval");

  Class<UIDownListener> down(state, "Orvo.UIDownListener");
  Handler<UIDownListener, &UIDownListener::OnPointerDown>(Listener(down), "OnPointerDown");
  Handler<UIDownListener, &UIDownListener::OnPointerUp>(down, "OnPointerUp");

  Class<UIDragListener> drag(state, "Orvo.UIDragListener");
  Listener(drag);
  Class<UIEnterListener> enter(state, "Orvo.UIEnterListener");
  Listener(enter);
}

}  // namespace

void BindUIWidgets(lua::LuaState& state) {
  BindListeners(state);
}

}  // namespace orvo::bindings
