#include "engine/events/GraphicRaycaster.h"

#include <algorithm>

#include "engine/object/ChangeStamp.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/player/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ClipArea.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {
namespace {

bool ContainsInclusive(const Rect& r, Vector2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// Whether a live clip area on the object or above it can cut the pointer away.
bool IsClipped(const Transform& transform) {
  for (const Transform* t = &transform; t != nullptr; t = t->Parent()) {
    for (const Component* c : t->GetGameObject()->Components()) {
      const auto* clip = dynamic_cast<const ClipArea*>(c);
      if (clip != nullptr && clip->IsActiveAndEnabled()) return true;
    }
  }
  return false;
}

// The place of the canvas in drawing order (a later canvas is in front).
int RankOf(const Canvas* root) {
  const std::vector<Canvas*>& canvases = Canvas::ActiveCanvases();
  const auto it = std::find(canvases.begin(), canvases.end(), root);
  return it == canvases.end() ? -1 : static_cast<int>(it - canvases.begin());
}

}  // namespace

Canvas* GraphicRaycaster::GetCanvas() const {
  return GetGameObject()->GetComponent<Canvas>();
}

void GraphicRaycaster::Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) {
  if (stamp_ != ChangeStamp::Value() || screenWidth_ != Screen::Width() ||
      screenHeight_ != Screen::Height()) {
    Rebuild();
  }
  const Canvas* canvas = canvas_.Get();
  if (canvas == nullptr || !canvas->IsActiveAndEnabled()) return;
  const Canvas* root = canvas->RootCanvas();
  const Camera* camera = root->EventCamera();
  const int rank = RankOf(root);
  for (size_t i = screens_.size(); i-- > 0;) {
    if (!ContainsInclusive(screens_[i], screenPoint)) continue;
    // What the box lets through gets the exact tests it needs: the rectangle itself (when it
    // is turned or seen through a camera) and the clip areas on and above it.
    const Graphic* graphic = graphics_[i].Get();
    if (graphic == nullptr || !graphic->IsActiveAndEnabled() || !graphic->RaycastTarget()) continue;
    const uint8_t tests = tests_[i];
    if ((tests & kExactRect) && !RectTransformUtility::RectangleContainsScreenPoint(
                                    *graphic->GetRectTransform(), screenPoint, camera))
      continue;
    // Canvas groups are asked each time: letting the pointer through does not change drawing.
    if (tests & kClipped) {
      if (!graphic->Raycast(screenPoint, camera)) continue;
    } else if (!CanvasGroup::BlocksRaycastsAt(*graphic->GetTransform())) {
      continue;
    }
    RaycastResult hit;
    hit.gameObject = Ref<GameObject>(graphic->GetGameObject());
    hit.module = this;
    hit.sortingRank = rank;
    hit.depth = static_cast<int>(i);
    hit.screenPosition = screenPoint;
    results.push_back(hit);
  }
}

void GraphicRaycaster::Rebuild() {
  graphics_.clear();
  screens_.clear();
  tests_.clear();
  Canvas* canvas = GetCanvas();
  canvas_ = Ref<Canvas>(canvas);
  if (canvas != nullptr && canvas->IsActiveAndEnabled()) {
    // Nothing here must see the screen's old shape: place the root canvas first.
    canvas->RootCanvas()->FitToScreen();
    Collect(*GetTransform(), canvas->RootCanvas()->EventCamera());
  }
  stamp_ = ChangeStamp::Value();
  screenWidth_ = Screen::Width();
  screenHeight_ = Screen::Height();
}

void GraphicRaycaster::Collect(Transform& transform, const Camera* camera) {
  GameObject* object = transform.GetGameObject();
  if (!object->ActiveInHierarchy()) return;
  if (&transform != GetTransform()) {
    // A nested raycaster answers for its own subtree.
    if (const auto* other = object->GetComponent<GraphicRaycaster>();
        other != nullptr && other->IsActiveAndEnabled())
      return;
  }
  for (Component* c : object->Components()) {
    auto* graphic = dynamic_cast<Graphic*>(c);
    if (graphic == nullptr || !graphic->IsActiveAndEnabled()) continue;
    const RectTransform* rect = graphic->GetRectTransform();
    if (rect == nullptr) continue;
    uint8_t tests = 0;
    // The screen box is the rectangle itself only when it is upright on an overlay canvas.
    if (camera != nullptr || !(rect->Rotation() == Quaternion::Identity())) tests |= kExactRect;
    if (IsClipped(transform)) tests |= kClipped;
    graphics_.emplace_back(graphic);
    screens_.push_back(RectTransformUtility::ScreenRect(*rect, camera));
    tests_.push_back(tests);
  }
  for (Transform* child : transform.Children())
    Collect(*child, camera);
}

}  // namespace engine
