#pragma once
#include <cstdint>
#include <vector>

#include "engine/events/Raycaster.h"
#include "engine/math/Rect.h"
#include "engine/object/Ref.h"

namespace engine {

class Canvas;
class Graphic;

// The pointer targets of a canvas: its live graphics that are raycast targets, whose rectangle
// holds the point as the canvas's event camera sees it, that no canvas group above lets the
// pointer through and that no clip area above cuts away. A graphic drawn later is in front.
// Graphics below a nested object with a raycaster of its own belong to that one. The screen
// rectangles are kept between raycasts until anything in the scene that can move them changes,
// so that raycasting a still scene is a scan of rectangles.
class GraphicRaycaster final : public Raycaster {
 public:
  void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) override;
  // The canvas on this object, or null.
  Canvas* GetCanvas() const;

  static void RegisterType();

 private:
  struct Entry {
    Ref<Graphic> graphic;
    Rect screen;  // the box around the graphic's rectangle on the screen
    int depth = 0;
  };
  void Rebuild(Canvas& canvas);
  void Collect(Transform& transform, const class Camera* camera, int& depth);

  std::vector<Entry> entries_;  // in drawing order
  uint64_t stamp_ = 0;
  int screenWidth_ = -1, screenHeight_ = -1;
};

}  // namespace engine
