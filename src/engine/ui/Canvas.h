#pragma once
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"
#include "engine/object/Ref.h"
#include "engine/render/Camera.h"

namespace engine {

class Graphic;
class RectTransform;

// How a root canvas is placed. Overlay: over everything, its units are screen pixels divided by
// the scale factor and its world space is the screen's (pixels, origin bottom-left). Camera: the
// same rectangle placed planeDistance in front of its camera and seen through it (without a
// camera it is drawn as an overlay). World: the canvas keeps its own transform and is seen
// through its camera.
enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

// The root of a tree of graphics that is drawn together. A canvas below another canvas draws as
// part of it, unless it overrides the sorting. Needs a RectTransform on its object.
class Canvas final : public Behaviour {
 public:
  RenderMode GetRenderMode() const { return renderMode_; }
  void SetRenderMode(RenderMode mode);
  Camera* WorldCamera() const { return camera_.Get(); }
  void SetWorldCamera(Camera* camera);
  int SortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order);
  bool OverrideSorting() const { return overrideSorting_; }
  void SetOverrideSorting(bool value);
  float PlaneDistance() const { return planeDistance_; }
  void SetPlaneDistance(float distance);
  // Screen pixels per canvas unit (set by a CanvasScaler; 1 without one). Positive.
  float ScaleFactor() const { return scaleFactor_; }
  void SetScaleFactor(float factor);

  // Draws by itself: a canvas with no live canvas above it, or one that overrides sorting.
  bool IsRootCanvas() const;
  // The nearest canvas at or above this one that draws by itself.
  Canvas* RootCanvas() const;
  RectTransform* GetRectTransform() const;
  // The camera through which the canvas is seen; null for an overlay canvas (and for a camera
  // canvas without camera). The pointer conversions take this one.
  Camera* EventCamera() const;

  // Places a screen-space canvas over the screen: size = screen / scale factor, scale, position.
  // Run each frame before drawing; writes nothing when nothing changed.
  void FitToScreen();

  // The live graphics this canvas draws, in drawing order (depth first in hierarchy order; a
  // nested canvas that sorts by itself is left out with its subtree). Appends to `out`. The
  // event system's raycaster walks this list back to front.
  void CollectGraphics(std::vector<Graphic*>& out) const;

  // The live canvases that draw by themselves, in drawing order: by sorting order, then by
  // hierarchy order (scene roots in order, depth first). Later ones draw over earlier ones.
  static const std::vector<Canvas*>& ActiveCanvases();
  // The nearest live canvas at or above a transform, or null.
  static Canvas* Of(const Transform& transform);

  static void DescribeFields(Fields<Canvas>& f);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> camera_;
  int sortingOrder_ = 0;
  bool overrideSorting_ = false;
  float planeDistance_ = 100;
  float scaleFactor_ = 1;
};

}  // namespace engine
