#pragma once
#include <cstdint>
#include <vector>

#include "engine/events/Raycaster.h"
#include "engine/math/Rect.h"
#include "engine/object/Ref.h"
#include "engine/ui/Canvas.h"

namespace engine {

class Graphic;

// The pointer targets of a canvas: its live graphics that are raycast targets, whose rectangle
// holds the point as the canvas's event camera sees it, that no canvas group above lets the
// pointer through and that no clip area above cuts away. A graphic drawn later is in front.
// Graphics below a nested object with a raycaster of its own belong to that one. The screen
// rectangles are kept between raycasts until anything in the scene that can move them changes,
// so that raycasting a still scene is a scan of rectangles (clip areas coming and going count
// as such changes).
class GraphicRaycaster final : public Raycaster {
 public:
  void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) override;
  // The canvas on this object, or null.
  Canvas* GetCanvas() const;

 private:
  void Rebuild();
  void Collect(Transform& transform, const class Camera* camera);

  // The graphics in drawing order (the index is the depth), and the box around each one's
  // rectangle on the screen, apart so that the scan reads only rectangles.
  std::vector<Ref<Graphic>> graphics_;
  std::vector<Rect> screens_;
  // The exact tests a graphic needs once its box holds the point, besides its canvas groups.
  enum : uint8_t { kExactRect = 1, kClipped = 2 };
  std::vector<uint8_t> tests_;
  Ref<Canvas> canvas_;
  uint64_t stamp_ = 0;
  int screenWidth_ = -1, screenHeight_ = -1;
};

}  // namespace engine
