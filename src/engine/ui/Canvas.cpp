/*
 * Keeps the list of live canvases, fits root canvases to the screen and gathers the graphics each
 * one draws. Enabling a canvas lists and fits it; disabling removes it. Setters bump the global
 * ChangeStamp, which makes ActiveCanvases rebuild its cached drawing order on the next call.
 * Fitting and setting the scale factor call each other, and stop once the factor no longer
 * changes.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/content/FieldReader.h"
#include "engine/object/ChangeStamp.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/player/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"

namespace engine {
namespace {

// Holds plain pointers in the order the canvases were enabled; OnDisable must remove each one
// before it goes away.
std::vector<Canvas*>& LiveCanvases() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

// The drawing order is recomputed only when something that can change it has changed.
struct Order {
  std::vector<Canvas*> sorted;
  uint64_t stamp = 0;
  // Starts at a count no list can have, so the first call sorts whatever the stamp is.
  size_t liveCount = static_cast<size_t>(-1);
};
Order& DrawOrder() {
  static Order order;
  return order;
}

// The path of sibling indices from the scene root: comparing two paths orders two transforms
// depth first in hierarchy order.
void PathOf(const Transform* t, std::vector<int>& path) {
  // Collected from leaf to root, then reversed. The second child of the first root gives {0, 1},
  // which sorts after its parent's {0} and before the next root's {1}.
  path.clear();
  for (; t != nullptr; t = t->Parent())
    path.push_back(t->GetSiblingIndex());
  std::reverse(path.begin(), path.end());
}

// The tolerance grows with `a` but is never below 0.0001: at 1920 it is 0.192. It keeps rounding
// noise from causing new transform writes.
bool Near(float a, float b) {
  return std::fabs(a - b) <= 1e-4f * std::max(1.0f, std::fabs(a));
}

}  // namespace

void Canvas::SetRenderMode(RenderMode mode) {
  renderMode_ = mode;
  ChangeStamp::Bump();
}
void Canvas::SetWorldCamera(Camera* camera) {
  camera_ = camera;
  ChangeStamp::Bump();
}
void Canvas::SetSortingOrder(int order) {
  sortingOrder_ = order;
  ChangeStamp::Bump();
}
void Canvas::SetOverrideSorting(bool value) {
  overrideSorting_ = value;
  ChangeStamp::Bump();
}
void Canvas::SetPlaneDistance(float distance) {
  if (!std::isfinite(distance)) throw std::invalid_argument("a plane distance must be finite");
  planeDistance_ = distance;
  ChangeStamp::Bump();
}
void Canvas::SetScaleFactor(float factor) {
  if (!std::isfinite(factor) || factor <= 0)
    throw std::invalid_argument("a canvas scale factor must be a positive number");
  // Ends the recursion with FitToScreen, which calls back here with the scaler's factor: the
  // second time round the factor is equal and nothing more happens.
  if (factor == scaleFactor_) return;
  scaleFactor_ = factor;
  ChangeStamp::Bump();
  // A canvas that is not live only stores the factor; OnEnable fits it later.
  if (!IsActiveAndEnabled()) return;
  FitToScreen();
  // Texts render their glyphs at the size they show at.
  std::vector<Graphic*> graphics;
  CollectGraphics(graphics);
  for (Graphic* g : graphics)
    g->SetVerticesDirty();
}

RectTransform* Canvas::GetRectTransform() const {
  return GetGameObject()->GetRectTransform();
}

// Finds the nearest live canvas, starting with the transform's own object; disabled canvases are
// passed over.
Canvas* Canvas::Of(const Transform& transform) {
  for (const Transform* t = &transform; t != nullptr; t = t->Parent()) {
    for (Component* c : t->GetGameObject()->Components()) {
      auto* canvas = dynamic_cast<Canvas*>(c);
      if (canvas != nullptr && canvas->IsActiveAndEnabled()) return canvas;
    }
  }
  return nullptr;
}

// A nested canvas that overrides sorting counts as a root, and so is fitted, sorted and collected
// on its own.
bool Canvas::IsRootCanvas() const {
  if (overrideSorting_) return true;
  const Transform* parent = GetTransform()->Parent();
  return parent == nullptr || Of(*parent) == nullptr;
}

Canvas* Canvas::RootCanvas() const {
  Canvas* canvas = Of(*GetTransform());
  if (canvas == nullptr) return nullptr;
  // A canvas that is not a root has a parent with a live canvas at or above it, so neither
  // Parent() nor Of gives null inside the loop.
  while (!canvas->IsRootCanvas())
    canvas = Of(*canvas->GetTransform()->Parent());
  return canvas;
}

// Null for an overlay canvas even when a camera is set; FitToScreen then works in screen pixels.
Camera* Canvas::EventCamera() const {
  if (renderMode_ == RenderMode::ScreenSpaceOverlay) return nullptr;
  return camera_.Get();
}

void Canvas::FitToScreen() {
  if (!IsRootCanvas() || renderMode_ == RenderMode::WorldSpace) return;
  RectTransform* rect = GetRectTransform();
  if (rect == nullptr) return;
  if (const auto* scaler = GetGameObject()->GetComponent<CanvasScaler>();
      scaler != nullptr && scaler->IsActiveAndEnabled()) {
    // May re-enter this function through SetScaleFactor, so scaleFactor_ is read only after it.
    SetScaleFactor(scaler->ComputeScaleFactor(Screen::Width(), Screen::Height()));
  }
  const float w = static_cast<float>(Screen::Width());
  const float h = static_cast<float>(Screen::Height());
  float unit = scaleFactor_;  // world units per canvas unit
  Vector3 position{w / 2, h / 2, 0};
  Quaternion rotation;
  const Camera* camera = EventCamera();
  if (camera != nullptr) {
    // The canvas fills the camera's view at planeDistance: one screen pixel covers
    // (view height / screen height) world units there.
    const Ray centre = camera->ScreenPointToRay({w / 2, h / 2});
    position = centre.GetPoint(planeDistance_);
    // Measures one pixel as the distance between two points a pixel apart at the plane. If that is
    // 0.01 world units and the scale factor is 2, `unit` is 0.02.
    const Vector3 edge = camera->ScreenToWorldPoint({w / 2, h / 2 + 1, planeDistance_});
    unit = scaleFactor_ *
           (edge - camera->ScreenToWorldPoint({w / 2, h / 2, planeDistance_})).Magnitude();
    rotation = camera->GetTransform()->Rotation();
  }
  // Detached from its parent's placement: a root canvas is the screen.
  const Vector2 size{w / scaleFactor_, h / scaleFactor_};
  // With both anchors on one point, the size delta is the whole size: a 1920 pixel wide screen at
  // factor 2 gives 960 units. Each property is written only when it differs, so refitting an
  // unchanged canvas leaves the transform alone.
  if (rect->AnchorMin() != Vector2{0.5f, 0.5f}) rect->SetAnchorMin({0.5f, 0.5f});
  if (rect->AnchorMax() != Vector2{0.5f, 0.5f}) rect->SetAnchorMax({0.5f, 0.5f});
  if (rect->Pivot() != Vector2{0.5f, 0.5f}) rect->SetPivot({0.5f, 0.5f});
  if (!Near(rect->SizeDelta().x, size.x) || !Near(rect->SizeDelta().y, size.y))
    rect->SetSizeDelta(size);
  const Vector3 scale = rect->LossyScale();
  if (!Near(scale.x, unit) || !Near(scale.y, unit) || !Near(scale.z, unit)) {
    // The wanted scale is a world scale, so the parent's is divided out: unit 2 under a parent
    // scaled by 4 gives a local 0.5. A parent scale of 0 gives 0 instead of dividing by it.
    const Vector3 parentScale =
        rect->Parent() != nullptr ? rect->Parent()->LossyScale() : Vector3::One();
    const auto div = [](float a, float b) { return b == 0 ? 0 : a / b; };
    rect->SetLocalScale(
        {div(unit, parentScale.x), div(unit, parentScale.y), div(unit, parentScale.z)});
  }
  if (!(rect->Rotation() == rotation)) rect->SetRotation(rotation);
  const Vector3 at = rect->Position();
  if (!Near(at.x, position.x) || !Near(at.y, position.y) || !Near(at.z, position.z))
    rect->SetPosition(position);
}

namespace {

// Visits parents before children, siblings in order, and takes at most one graphic per object, the
// first enabled one. An inactive object hides its whole subtree.
void Collect(const Transform& t, const Canvas& owner, std::vector<Graphic*>& out) {
  const GameObject& object = *t.GetGameObject();
  if (!object.ActiveInHierarchy()) return;
  Graphic* graphic = nullptr;
  for (Component* c : object.Components()) {
    // A nested canvas with its own sorting collects its subtree itself, so the walk stops here,
    // before any graphic on the same object is added. The owner is exempt, or an overriding canvas
    // would collect nothing.
    if (const auto* nested = dynamic_cast<const Canvas*>(c);
        nested != nullptr && nested != &owner && nested->IsActiveAndEnabled() &&
        nested->OverrideSorting()) {
      return;
    }
    if (auto* g = dynamic_cast<Graphic*>(c); g && graphic == nullptr && g->IsActiveAndEnabled())
      graphic = g;
  }
  if (graphic != nullptr) out.push_back(graphic);
  for (const Transform* child : t.Children())
    Collect(*child, owner, out);
}

}  // namespace

void Canvas::CollectGraphics(std::vector<Graphic*>& out) const {
  if (IsActiveAndEnabled()) Collect(*GetTransform(), *this, out);
}

// Returns the shared cache, lowest drawing order first and without nested canvases that follow
// their root. A later call may rebuild the vector, so don't hold the reference or iterators across
// changes.
const std::vector<Canvas*>& Canvas::ActiveCanvases() {
  Order& order = DrawOrder();
  const std::vector<Canvas*>& live = LiveCanvases();
  if (order.stamp == ChangeStamp::Value() && order.liveCount == live.size()) return order.sorted;
  order.sorted.clear();
  for (Canvas* c : live) {
    if (c->IsRootCanvas()) order.sorted.push_back(c);
  }
  // Declared outside the comparison so that their storage is reused from one comparison to the
  // next.
  std::vector<int> pa, pb;
  std::stable_sort(order.sorted.begin(), order.sorted.end(), [&](Canvas* a, Canvas* b) {
    if (a->sortingOrder_ != b->sortingOrder_) return a->sortingOrder_ < b->sortingOrder_;
    PathOf(a->GetTransform(), pa);
    PathOf(b->GetTransform(), pb);
    // Canvases of different scenes: the scene order is the order they came live in.
    return pa < pb;
  });
  order.stamp = ChangeStamp::Value();
  order.liveCount = live.size();
  return order.sorted;
}

void Canvas::Awake() {
  if (GetRectTransform() == nullptr) {
    throw std::logic_error("Canvas on '" + ObjectName() +
                           "' needs a RectTransform (create the object as a UI object)");
  }
}

void Canvas::OnEnable() {
  LiveCanvases().push_back(this);
  ChangeStamp::Bump();
  // Picks up a scale factor, mode or screen size that changed while the canvas was disabled.
  FitToScreen();
}

void Canvas::OnDisable() {
  std::erase(LiveCanvases(), this);
  ChangeStamp::Bump();
}

void Canvas::DescribeFields(Fields<Canvas>& f) {
  // Fields are bound to the setters, so a value written through them gets the same checks and
  // stamp bump as one set in code. The scale factor is not among them.
  f.Add("renderMode", &Canvas::GetRenderMode, &Canvas::SetRenderMode)
      .Add("worldCamera", &Canvas::WorldCamera, &Canvas::SetWorldCamera)
      .Add("sortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder)
      .Add("overrideSorting", &Canvas::OverrideSorting, &Canvas::SetOverrideSorting)
      .Add("planeDistance", &Canvas::PlaneDistance, &Canvas::SetPlaneDistance);
}

}  // namespace engine
