/*
 * Looks a widget up by path, measures it in the root's local space and hands that one box to the
 * pass-through, the highlight and the cover, then places the frame image from its centre.
 * SetBounds forwards to SetBoundsBelow, which falls back to ResetBounds when the lookup fails. The
 * authored parts are reached through handles tested before use.
 */
#include "ui/OVGuideHelper.h"

#include "core/Logger.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransformUtility.h"
#include "ui/UIBlockEvent.h"
#include "ui/UIHighLightArea.h"
#include "ui/UILayer.h"

namespace Orvo {
namespace {

void Place(engine::RectTransform* rect, engine::Vector2 position) {
  if (rect != nullptr) rect->SetAnchoredPosition(position);
}

}  // namespace

std::string_view OVGuideHelper::LastSegment(std::string_view path) {
  const size_t slash = path.rfind('/');
  // For "a/b/ok" the slash is at index 3 and the result is "ok"; a path ending in a slash gives an
  // empty view. The result points into the argument's text and must not outlive it.
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void OVGuideHelper::SetBounds(const UILayer& uiLayer, const std::string& widgetName,
                              engine::Vector2 offset) {
  SetBoundsBelow(uiLayer.GetTransform(), widgetName, offset);
}

void OVGuideHelper::SetBoundsBelow(engine::Transform* root, const std::string& widgetName,
                                   engine::Vector2 offset) {
  engine::Transform* found = root != nullptr ? root->Find(widgetName) : nullptr;
  // A null root, a failed lookup and a found transform that is no RectTransform all end up null
  // here and share the error path.
  const auto* widget = dynamic_cast<const engine::RectTransform*>(found);
  if (widget == nullptr) {
    Logger::LogError("Can not find the widget " + widgetName);
    ResetBounds();
    // ResetBounds does not touch the frame image, so it is placed separately.
    Place(frameImageRect.Get(), offset);
  } else {
    const engine::Bounds bounds =
        engine::RectTransformUtility::CalculateRelativeRectTransformBounds(*root, *widget);
    if (UIBlockEvent* pass = blockEvent.Get()) pass->SetBounds(bounds);
    if (UIHighLightArea* highlight = highLightArea.Get()) highlight->SetBounds(bounds);
    const engine::Vector2 centre{bounds.center.x, bounds.center.y};
    if (engine::Image* cover = maskCover.Get()) {
      engine::RectTransform* rect = cover->GetGameObject()->GetRectTransform();
      Place(rect, centre);
      if (rect != nullptr) {
        const engine::Vector3 size = bounds.Size();
        // A 200 × 80 widget with spaceOfCover (20, 10) gets a 220 × 90 cover.
        rect->SetSizeDelta({size.x + spaceOfCover.x, size.y + spaceOfCover.y});
      }
    }
    Place(frameImageRect.Get(), centre + offset);
  }
  if (UIBlockEvent* pass = blockEvent.Get())
    pass->SetWidgetName(std::string(LastSegment(widgetName)));
}

void OVGuideHelper::ResetBounds() {
  if (UIBlockEvent* pass = blockEvent.Get()) pass->SetPassBounds(UIBlockEvent::zeroBounds);
  if (UIHighLightArea* highlight = highLightArea.Get()) highlight->ResetBounds();
  if (engine::Image* cover = maskCover.Get()) {
    if (engine::RectTransform* rect = cover->GetGameObject()->GetRectTransform()) {
      rect->SetAnchoredPosition({0, 0});
      rect->SetSizeDelta(spaceOfCover);
    }
  }
}

void OVGuideHelper::DescribeFields(engine::Fields<OVGuideHelper>& fields) {
  fields.Add("blockEvent", &OVGuideHelper::blockEvent)
      .Add("highLightArea", &OVGuideHelper::highLightArea)
      .Add("frameImageRect", &OVGuideHelper::frameImageRect)
      .Add("maskCover", &OVGuideHelper::maskCover)
      .Add("spaceOfCover", &OVGuideHelper::spaceOfCover);
}

}  // namespace Orvo
