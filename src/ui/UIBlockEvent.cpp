/*
 * Relays pointer events from a blocker to one named widget beneath it. Each handler runs the same
 * chain: IsInBounds, then GetTheWidget, then PassEvent, and stops at the first that fails. Press
 * and release leave the settings alone; only a click can complete the step and reset them. The
 * bounds start at zero, so they have to be set before a widget can be reached.
 */
#include "ui/UIBlockEvent.h"

#include "core/Logger.h"
#include "engine/events/EventSystem.h"
#include "engine/events/ExecuteEvents.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransformUtility.h"

namespace Orvo {

void UIBlockEvent::RegisterEvent(Callback<int> callback) {
  forLuaEvent = std::move(callback);
}

void UIBlockEvent::RemoveEvent() {
  forLuaEvent = {};
}

void UIBlockEvent::Clear() {
  forLuaEvent = {};
}

void UIBlockEvent::OnDestroy() {
  forLuaEvent = {};
}

void UIBlockEvent::SetBounds(const engine::Bounds& bounds) {
  passBounds_ = bounds;
  boundsCenterZ_ = bounds.center.z;
}

void UIBlockEvent::ResetBounds() {
  passBounds_ = zeroBounds;
}

void UIBlockEvent::SetIgnoreClick() {
  ignoreClick = true;
}

engine::Camera* UIBlockEvent::UICamera() {
  // The reference reads null again once the camera is destroyed, which starts a new search.
  if (uiCamera_.Get() == nullptr) {
    for (engine::Camera* camera : engine::Camera::AllCameras()) {
      if (camera->Tag() == "UICamera") {
        uiCamera_ = engine::Ref<engine::Camera>(camera);
        break;
      }
    }
  }
  return uiCamera_.Get();
}

bool UIBlockEvent::IsInBounds(engine::Vector2 screenPosition) {
  const engine::RectTransform* space = rect.Get();
  if (space == nullptr) space = GetGameObject()->GetRectTransform();
  if (space == nullptr) return false;
  // The conversion's success flag plays no part: a plane seen edge-on leaves the origin, which
  // only a box holding the origin lets through.
  engine::Vector2 local;
  engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(*space, screenPosition,
                                                                   UICamera(), local);
  // The pointer has no depth of its own, so it borrows the box's centre z. With centre (100, 50,
  // 7) and extents (40, 20, 0), the local point (120, 60) is tested as (120, 60, 7) and lies
  // inside x 60 to 140 and y 30 to 70.
  return passBounds_.Contains({local.x, local.y, boundsCenterZ_});
}

engine::GameObject* UIBlockEvent::GetTheWidget(const engine::PointerEventData& event) {
  engine::EventSystem* system = engine::EventSystem::Find();
  // Both exits leave `hits_` empty, so without an event system the loop finds nothing rather than
  // hits from an earlier search.
  if (system != nullptr) system->RaycastAll(event.position, hits_);
  const engine::GameObject* top = event.pointerCurrentRaycast.gameObject.Get();
  for (const engine::RaycastResult& hit : hits_) {
    engine::GameObject* object = hit.gameObject.Get();
    if (object == nullptr || object == top) continue;
    if (object->Name() == widgetName) {
      Logger::Log("GetTheWidget: " + object->Name());
      hits_.clear();
      return object;
    }
  }
  hits_.clear();
  Logger::Log("！！！Cannot Get The Widget: " + widgetName);
  return nullptr;
}

bool UIBlockEvent::PassEvent(engine::GameObject* widget, engine::PointerEventData& event,
                             engine::EventKind kind) {
  if (widget == nullptr) return false;
  // The name is copied first: a handler may destroy the widget.
  const std::string name = widget->Name();
  Logger::Log("PassEvent --> " + name);
  if (engine::ExecuteEvents::Execute(widget, kind, event)) return true;
  Logger::Log("PassEvent No Handler??? " + name);
  return false;
}

void UIBlockEvent::OnPointerDown(engine::PointerEventData& event) {
  if (!IsInBounds(event.position)) return;
  if (engine::GameObject* widget = GetTheWidget(event))
    PassEvent(widget, event, engine::EventKind::PointerDown);
}

void UIBlockEvent::OnPointerUp(engine::PointerEventData& event) {
  if (!IsInBounds(event.position)) return;
  if (engine::GameObject* widget = GetTheWidget(event))
    PassEvent(widget, event, engine::EventKind::PointerUp);
}

void UIBlockEvent::OnPointerClick(engine::PointerEventData& event) {
  if (!IsInBounds(event.position)) return;
  engine::GameObject* widget = GetTheWidget(event);
  if (widget == nullptr) return;
  // With ignoreClick set, the widget gets no event, but it still had to be found under the pointer
  // for the step to complete.
  if (!ignoreClick) {
    const engine::Ref<engine::GameObject> target(widget);
    // Submit is tried first, and PointerClick only if nothing took it, so a widget that handles
    // both reacts once. The Submit handler may destroy the widget or call SetIgnoreClick, hence
    // the second look at both.
    const bool taken = PassEvent(widget, event, engine::EventKind::Submit) ||
                       (!ignoreClick && target.Get() != nullptr &&
                        PassEvent(target.Get(), event, engine::EventKind::PointerClick));
    // A click nobody took leaves the step armed for another try.
    if (!taken) return;
  }
  // Reset before the callback runs: a script that arms the next step from inside it would
  // otherwise have its new bounds and name wiped.
  passBounds_ = zeroBounds;
  ignoreClick = false;
  widgetName.clear();
  if (forLuaEvent) forLuaEvent(0);
}

void UIBlockEvent::DescribeFields(engine::Fields<UIBlockEvent>& fields) {
  // The bounds are not a field, so a template can preset the name and space but not the box.
  fields.Add("rect", &UIBlockEvent::rect)
      .Add("widgetName", &UIBlockEvent::widgetName)
      .Add("ignoreClick", &UIBlockEvent::ignoreClick);
}

}  // namespace Orvo
