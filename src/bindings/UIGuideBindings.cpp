// Orvo.* for guided steps and screen fitting: the pass-through, the highlight and the guide
// helper, the element fitting, and the widget helpers of UIExtension, which scripts also call
// as methods of the engine's image, text, button, rect transform and scene object.
#include <stdexcept>
#include <string>
#include <vector>

#include "bindings/BindingList.h"
#include "engine/events/EventSystem.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "lua/Class.h"
#include "ui/OVExtendScreen.h"
#include "ui/OVGuideHelper.h"
#include "ui/UIBlockEvent.h"
#include "ui/UIExtension.h"
#include "ui/UIHighLightArea.h"
#include "ui/UILayer.h"

namespace orvo::bindings {
namespace {

using engine::Bounds;
using engine::Vector2;
using Orvo::OVExtendScreen;
using Orvo::OVGuideHelper;
using Orvo::UIBlockEvent;
using Orvo::UIExtension;
using Orvo::UIHighLightArea;

// A handle member read and written as the object it refers to (nil once that is gone).
template <auto Member>
struct RefField;
template <class C, class T, engine::Ref<T> C::*Member>
struct RefField<Member> {
  static T* Get(C& self) { return (self.*Member).Get(); }
  static void Set(C& self, T* value) { self.*Member = value; }
};
template <auto Member>
constexpr auto kGet = &RefField<Member>::Get;
template <auto Member>
constexpr auto kSet = &RefField<Member>::Set;

// ---- UIBlockEvent ----
// A script's pointer event is a screen position; the object under it is what the event
// system's raycast puts on top, as for a real event.
engine::PointerEventData EventAt(Vector2 position) {
  engine::PointerEventData data;
  data.position = position;
  data.pressPosition = position;
  if (engine::EventSystem* system = engine::EventSystem::Find()) {
    std::vector<engine::RaycastResult> hits;
    system->RaycastAll(position, hits);
    if (!hits.empty()) data.pointerCurrentRaycast = hits.front();
  }
  data.pointerCurrentRaycast.module = nullptr;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  return data;
}
void OnPointerClick(UIBlockEvent& e, Vector2 position) {
  engine::PointerEventData data = EventAt(position);
  e.OnPointerClick(data);
}
void OnPointerDown(UIBlockEvent& e, Vector2 position) {
  engine::PointerEventData data = EventAt(position);
  e.OnPointerDown(data);
}
void OnPointerUp(UIBlockEvent& e, Vector2 position) {
  engine::PointerEventData data = EventAt(position);
  e.OnPointerUp(data);
}
void SetPassBounds(UIBlockEvent& e, Bounds bounds) {
  e.SetBounds(bounds);
}
void ResetPassBounds(UIBlockEvent& e) {
  e.ResetBounds();
}
Bounds PassBounds(UIBlockEvent& e) {
  return e.PassBounds();
}
void WritePassBounds(UIBlockEvent& e, Bounds bounds) {
  e.SetPassBounds(bounds);
}
std::string WidgetName(UIBlockEvent& e) {
  return e.widgetName;
}
void SetWidgetName(UIBlockEvent& e, const std::string& name) {
  e.SetWidgetName(name);
}

// ---- OVExtendScreen ----
int ExtendDir(OVExtendScreen& s) {
  return static_cast<int>(s.extendDir);
}
void SetExtendDir(OVExtendScreen& s, int dir) {
  if (dir < 0 || dir > 5)
    throw std::invalid_argument("extendDir is 0..5 (see Orvo.OVExtendScreen.ExtendDir)");
  s.extendDir = static_cast<OVExtendScreen::ExtendDir>(dir);
}
float DesignWidth(OVExtendScreen& s) {
  return s.designWidth;
}
void SetDesignWidth(OVExtendScreen& s, float w) {
  if (!(w > 0)) throw std::invalid_argument("designWidth must be positive");
  s.designWidth = w;
}
float DesignHeight(OVExtendScreen& s) {
  return s.designHeight;
}
void SetDesignHeight(OVExtendScreen& s, float h) {
  if (!(h > 0)) throw std::invalid_argument("designHeight must be positive");
  s.designHeight = h;
}

// ---- UIHighLightArea ----
void HighlightBounds(UIHighLightArea& h, Bounds bounds) {
  h.SetBounds(bounds);
}

// ---- OVGuideHelper ----
void GuideBounds(OVGuideHelper& g, Orvo::UILayer* uiLayer, const std::string& path,
                 Vector2 offset) {
  if (uiLayer == nullptr) throw std::invalid_argument("OVGuideHelper.SetBounds needs a UILayer");
  g.SetBounds(*uiLayer, path, offset);
}

// ---- UIExtension, as statics and as the widgets' own methods ----
// The helpers take the widget by reference; the static form takes a possibly null object
// first, which fails as a bad argument.
template <auto F>
struct NullChecked;
template <class R, class T, class... A, R (*F)(T&, A...)>
struct NullChecked<F> {
  static R Call(T* self, A... args) {
    if (self == nullptr) throw std::invalid_argument("UIExtension needs a live object first");
    return F(*self, std::move(args)...);
  }
};
template <auto F>
constexpr auto kStatic = &NullChecked<F>::Call;

constexpr auto kImageAlpha = static_cast<void (*)(engine::Image&, float)>(&UIExtension::SetAlpha);
constexpr auto kTextAlpha = static_cast<void (*)(engine::Text&, float)>(&UIExtension::SetAlpha);
constexpr auto kImageSize = static_cast<void (*)(engine::Image&, Vector2)>(&UIExtension::SetSize);
constexpr auto kTextSize = static_cast<void (*)(engine::Text&, Vector2)>(&UIExtension::SetSize);
constexpr auto kObjectSize =
    static_cast<void (*)(engine::GameObject&, Vector2)>(&UIExtension::SetSize);

struct UIExtensionTag {};

void BindPassThrough(lua::LuaState& state) {
  lua::Class<UIBlockEvent>(state, "Orvo.UIBlockEvent")
      .Base<engine::Behaviour>()
      .Method<&UIBlockEvent::RegisterEvent>("RegisterEvent")
      .Method<&UIBlockEvent::RemoveEvent>("RemoveEvent")
      .Method<&UIBlockEvent::Clear>("Clear")
      .Method<&SetPassBounds>("SetBounds")
      .Method<&ResetPassBounds>("ResetBounds")
      .Method<&UIBlockEvent::SetIgnoreClick>("SetIgnoreClick")
      .Method<&UIBlockEvent::IsInBounds>("IsInBounds")
      .Method<&OnPointerClick>("OnPointerClick")
      .Method<&OnPointerDown>("OnPointerDown")
      .Method<&OnPointerUp>("OnPointerUp")
      .Property<&PassBounds, &WritePassBounds>("passBounds")
      .Property<&WidgetName, &SetWidgetName>("WidgetName")
      .Property<kGet<&UIBlockEvent::rect>, kSet<&UIBlockEvent::rect>>("rect");
}

void BindFittingAndGuide(lua::LuaState& state) {
  lua::Class<OVExtendScreen>(state, "Orvo.OVExtendScreen")
      .Base<engine::Behaviour>()
      .Property<&ExtendDir, &SetExtendDir>("extendDir")
      .Property<&DesignWidth, &SetDesignWidth>("designWidth")
      .Property<&DesignHeight, &SetDesignHeight>("designHeight")
      .Enum(
          "ExtendDir",
          {{"Top", 0}, {"Bottom", 1}, {"Left", 2}, {"Right", 3}, {"Full", 4}, {"FullNoScale", 5}});
  lua::Class<UIHighLightArea>(state, "Orvo.UIHighLightArea")
      .Base<engine::Behaviour>()
      .Method<&HighlightBounds>("SetBounds")
      .Method<&UIHighLightArea::ResetBounds>("ResetBounds")
      .Property<kGet<&UIHighLightArea::target>, kSet<&UIHighLightArea::target>>("target");
  lua::Class<OVGuideHelper>(state, "Orvo.OVGuideHelper")
      .Base<engine::Behaviour>()
      .Method<&GuideBounds>("SetBounds")
      .Method<&OVGuideHelper::ResetBounds>("ResetBounds")
      .Property<kGet<&OVGuideHelper::blockEvent>, kSet<&OVGuideHelper::blockEvent>>("blockEvent")
      .Property<kGet<&OVGuideHelper::highLightArea>, kSet<&OVGuideHelper::highLightArea>>(
          "highLightArea")
      .Property<kGet<&OVGuideHelper::frameImageRect>, kSet<&OVGuideHelper::frameImageRect>>(
          "frameImageRect")
      .Property<kGet<&OVGuideHelper::maskCover>, kSet<&OVGuideHelper::maskCover>>("maskCover")
      .Field<&OVGuideHelper::spaceOfCover>("spaceOfCover");
}

void BindExtension(lua::LuaState& state) {
  lua::Class<UIExtensionTag>(state, "Orvo.UIExtension")
      .ScriptStatic<kStatic<&UIExtension::AddListener>>("AddListener")
      .Static<kStatic<&UIExtension::RemoveAllListeners>>("RemoveAllListeners")
      .Static<kStatic<&UIExtension::SetSprite>>("SetSprite")
      .Static<kStatic<kImageAlpha>, kStatic<kTextAlpha>>("SetAlpha")
      .Static<kStatic<&UIExtension::SetGray>>("SetGray")
      .Static<kStatic<kImageSize>, kStatic<kTextSize>, kStatic<kObjectSize>>("SetSize")
      .Static<kStatic<&UIExtension::SetText>>("SetText")
      .Static<kStatic<&UIExtension::SetWidgetPos>>("SetWidgetPos")
      .Static<kStatic<&UIExtension::SetSiblingIndex>>("SetSiblingIndex")
      .Static<kStatic<&UIExtension::SetAsLastSibling>>("SetAsLastSibling")
      .Static<kStatic<&UIExtension::SetSizeY>>("SetSizeY")
      .Static<kStatic<&UIExtension::SetPos>>("SetPos")
      .Static<kStatic<&UIExtension::SetPosX>>("SetPosX")
      .Static<kStatic<&UIExtension::SetPosY>>("SetPosY");
  // The same helpers on the widgets. A button's AddListener keeps the toolkit's form (it
  // returns the id for RemoveListener) and also hands the listener the button's object.
  lua::Class<engine::Button>(state, "Engine.Button")
      .Method<&UIExtension::AddListener>("AddListener")
      .Method<&UIExtension::RemoveAllListeners>("RemoveAllListeners");
  lua::Class<engine::Image>(state, "Engine.Image")
      .Method<kImageAlpha>("SetAlpha")
      .Method<&UIExtension::SetSprite>("SetSprite")
      .Method<&UIExtension::SetGray>("SetGray")
      .Method<kImageSize>("SetSize");
  lua::Class<engine::Text>(state, "Engine.Text")
      .Method<kTextAlpha>("SetAlpha")
      .Method<kTextSize>("SetSize")
      .Method<&UIExtension::SetText>("SetText");
  lua::Class<engine::RectTransform>(state, "Engine.RectTransform")
      .Method<&UIExtension::SetSizeY>("SetSizeY");
  lua::Class<engine::GameObject>(state, "Engine.GameObject")
      .Method<kObjectSize>("SetSize")
      .Method<&UIExtension::SetWidgetPos>("SetWidgetPos")
      .Method<&UIExtension::SetSiblingIndex>("SetSiblingIndex")
      .Method<&UIExtension::SetAsLastSibling>("SetAsLastSibling")
      .Method<&UIExtension::SetPos>("SetPos")
      .Method<&UIExtension::SetPosX>("SetPosX")
      .Method<&UIExtension::SetPosY>("SetPosY");
}

}  // namespace

void BindUIGuide(lua::LuaState& state) {
  BindPassThrough(state);
  BindFittingAndGuide(state);
  BindExtension(state);
}

}  // namespace orvo::bindings
