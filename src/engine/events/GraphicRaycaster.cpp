#include "engine/events/GraphicRaycaster.h"

#include <algorithm>

#include "engine/object/ChangeStamp.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {
namespace {

bool ContainsInclusive(const Rect& r, Vector2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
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
  Canvas* canvas = GetCanvas();
  if (canvas == nullptr || !canvas->IsActiveAndEnabled()) return;
  if (stamp_ != ChangeStamp::Value() || screenWidth_ != Screen::Width() ||
      screenHeight_ != Screen::Height()) {
    Rebuild(*canvas);
  }
  const int rank = RankOf(canvas->RootCanvas());
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (!ContainsInclusive(it->screen, screenPoint)) continue;
    const Graphic* graphic = it->graphic.Get();
    if (graphic == nullptr || !graphic->IsHitAt(screenPoint)) continue;
    RaycastResult hit;
    hit.gameObject = Ref<GameObject>(graphic->GetGameObject());
    hit.module = this;
    hit.sortingRank = rank;
    hit.depth = it->depth;
    hit.screenPosition = screenPoint;
    hit.worldPosition = graphic->GetTransform()->Position();
    results.push_back(hit);
  }
}

void GraphicRaycaster::Rebuild(Canvas& canvas) {
  // Nothing here must see the screen's old shape: place the root canvas first.
  canvas.RootCanvas()->FitToScreen();
  entries_.clear();
  int depth = 0;
  Collect(*GetTransform(), canvas.RootCanvas()->EventCamera(), depth);
  stamp_ = ChangeStamp::Value();
  screenWidth_ = Screen::Width();
  screenHeight_ = Screen::Height();
}

void GraphicRaycaster::Collect(Transform& transform, const Camera* camera, int& depth) {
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
    entries_.push_back(
        {Ref<Graphic>(graphic), RectTransformUtility::ScreenRect(*rect, camera), depth++});
  }
  for (Transform* child : transform.Children())
    Collect(*child, camera, depth);
}

void GraphicRaycaster::RegisterType() {
  TypeRegistry::Register<GraphicRaycaster>();
}

}  // namespace engine
