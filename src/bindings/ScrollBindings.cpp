// Orvo.UIScrollView and Orvo.CircleScroll for scripts: recycled lists and grids, the carousel,
// and the padding record the lists carry.
#include <memory>
#include <stdexcept>
#include <string>

#include "bindings/BindingList.h"
#include "engine/events/PointerEventData.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "lua/Class.h"
#include "ui/CircleScroll.h"
#include "ui/OVScrollRect.h"
#include "ui/Padding.h"
#include "ui/UIScrollView.h"

namespace orvo::bindings {
namespace {

using engine::GameObject;
using engine::RectTransform;
using engine::Vector2;
using Orvo::CircleScroll;
using Orvo::Padding;
using Orvo::UIScrollView;

// ---- Orvo.UIScrollView ----
void RegisterListEvent(UIScrollView& v, Callback<int, GameObject*> f) {
  // The owner is set before the move, since the next line gives f's contents away and leaves only
  // a moved-from callback here.
  f.SetOwner(&v);
  v.RegisterEvent(std::move(f));
}
// The member is a handle and not a plain pointer, so it is unwrapped here and bound as a getter
// and setter pair instead of a Field.
engine::ScrollRect* ScrollRectOf(UIScrollView& v) {
  return v.scrollRect.Get();
}
void SetScrollRect(UIScrollView& v, engine::ScrollRect* s) {
  v.scrollRect = s;
}
RectTransform* ListItem(UIScrollView& v) {
  return v.originalItem.Get();
}
void SetListItem(UIScrollView& v, RectTransform* r) {
  v.originalItem = r;
}
// Returns a copy: after view.contentPadding.left = 10 the view still has its old padding. A script
// has to read the record, change it and assign it back.
std::shared_ptr<Padding> PaddingOf(UIScrollView& v) {
  return std::make_shared<Padding>(v.contentPadding);
}
void SetPadding(UIScrollView& v, std::shared_ptr<Padding> p) {
  // An empty pointer is refused before the dereference below, and the view keeps its old padding.
  // The values are copied in, so later edits to the script's record do not reach the view.
  if (!p) throw std::invalid_argument("contentPadding needs an Orvo.Padding");
  v.contentPadding = *p;
}

// ---- Orvo.CircleScroll ----
void RegisterCarouselEvent(CircleScroll& c, Callback<int, std::string, GameObject*> f) {
  // This callback takes a string between the int and the object, so it cannot share
  // RegisterListEvent; here too the owner has to be set before the move.
  f.SetOwner(&c);
  c.RegisterEvent(std::move(f));
}
RectTransform* CarouselItem(CircleScroll& c) {
  return c.originalItem.Get();
}
void SetCarouselItem(CircleScroll& c, RectTransform* r) {
  c.originalItem = r;
}
RectTransform* CarouselContent(CircleScroll& c) {
  return c.m_content.Get();
}
void SetCarouselContent(CircleScroll& c, RectTransform* r) {
  c.m_content = r;
}

// Scripts drive the carousel's drag with the pointer's movement in pixels since the last move.
void CarouselDrag(CircleScroll& c, Vector2 delta) {
  // Only delta is filled in. OnDrag sees default values in the other fields, so a change there
  // that reads more of the event also needs more filled in here.
  engine::PointerEventData data;
  data.delta = delta;
  c.OnDrag(data);
}
void CarouselEndDrag(CircleScroll& c) {
  // The event carries defaults only, as scripts pass nothing when a drag ends.
  engine::PointerEventData data;
  c.OnEndDrag(data);
}

void BindLists(lua::LuaState& state) {
  // The empty constructor lets a script build a Padding from scratch for contentPadding, besides
  // changing one it has read.
  lua::Class<Padding>(state, "Orvo.Padding")
      .Constructor<>()
      .Field<&Padding::left>("left")
      .Field<&Padding::right>("right")
      .Field<&Padding::top>("top")
      .Field<&Padding::bottom>("bottom");
  // Driven by the event system only: scripts see it as the scroll rect it is.
  lua::Class<Orvo::OVScrollRect>(state, "Orvo.OVScrollRect").Base<engine::ScrollRect>();
  // Members that need unwrapping or copying go through Property and the functions above; cellSize
  // and the others bound as Field are reached directly.
  lua::Class<UIScrollView>(state, "Orvo.UIScrollView")
      .Base<engine::Behaviour>()
      .Method<&RegisterListEvent>("RegisterEvent")
      .Method<&UIScrollView::RemoveEvent>("RemoveEvent")
      .Method<&UIScrollView::Clear>("Clear")
      .Method<&UIScrollView::ResetCount>("ResetCount")
      .Method<&UIScrollView::GetItem>("GetItem")
      .Method<&UIScrollView::ResetSize>("ResetSize")
      .Property<&ScrollRectOf, &SetScrollRect>("scrollRect")
      .Property<&ListItem, &SetListItem>("originalItem")
      .Property<&PaddingOf, &SetPadding>("contentPadding")
      .Field<&UIScrollView::cellSize>("cellSize")
      .Field<&UIScrollView::cellSpace>("cellSpace")
      .Field<&UIScrollView::constraint>("constraint")
      .Field<&UIScrollView::initCount>("initCount");
}

void BindCarousel(lua::LuaState& state) {
  // OnDrag and OnEndDrag name the wrappers above, so a script passes a Vector2 or nothing where
  // the C++ methods take event data. The quoted names are what scripts use, so they have to stay
  // as spelled even if a C++ member is renamed.
  lua::Class<CircleScroll>(state, "Orvo.CircleScroll")
      .Base<engine::Behaviour>()
      .Method<&RegisterCarouselEvent>("RegisterEvent")
      .Method<&CircleScroll::RemoveEvent>("RemoveEvent")
      .Method<&CircleScroll::Clear>("Clear")
      .Method<&CircleScroll::ResetCount>("ResetCount")
      .Method<&CircleScroll::SetFocus>("SetFocus")
      .Method<&CircleScroll::GetFocus>("GetFocus")
      .Method<&CircleScroll::GetFoucsName>("GetFoucsName")
      .Method<&CarouselDrag>("OnDrag")
      .Method<&CarouselEndDrag>("OnEndDrag")
      .Field<&CircleScroll::editorMode>("editorMode")
      .Property<&CarouselItem, &SetCarouselItem>("originalItem")
      .Property<&CarouselContent, &SetCarouselContent>("m_content")
      .Field<&CircleScroll::radius>("radius")
      .Field<&CircleScroll::stepAngle>("stepAngle")
      .Field<&CircleScroll::circleSteps>("circleSteps")
      .Field<&CircleScroll::scaleSteps>("scaleSteps")
      .Field<&CircleScroll::centerPos>("centerPos")
      .Field<&CircleScroll::m_scale>("m_scale")
      .Field<&CircleScroll::threshold>("threshold")
      .Field<&CircleScroll::backSpeed>("backSpeed")
      .Field<&CircleScroll::deceleration>("deceleration")
      .Field<&CircleScroll::del2delAngle>("del2delAngle");
}

}  // namespace

void BindScroll(lua::LuaState& state) {
  BindLists(state);
  BindCarousel(state);
}

}  // namespace orvo::bindings
