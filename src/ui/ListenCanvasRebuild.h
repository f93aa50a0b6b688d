#pragma once
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"

namespace engine {
class Graphic;
}

// A diagnostic: every frame, each UI element that waits for a layout or a graphic rebuild is
// written to the engine console as "<element>引起<canvas>网格重建" (the element caused a mesh
// rebuild of that canvas). The toolkit's two queues are the graphics of the live canvases
// marked layout-dirty and those marked vertex- or material-dirty; an element in both is written
// twice. A run that draws nothing rebuilds nothing, so its waiting elements are written every
// frame. Costs a walk of every drawn graphic a frame: for development builds. Main thread only.
class ListenCanvasRebuild : public engine::Behaviour {
 public:
  // The lines of the elements waiting now (what each frame writes), in canvas drawing order,
  // the layout queue first.
  std::vector<std::string> Report();

 protected:
  void LateUpdate() override;

 private:
  std::vector<engine::Graphic*> graphics_;
  std::vector<engine::Graphic*> m_LayoutRebuildQueue;
  std::vector<engine::Graphic*> m_GraphicRebuildQueue;
};
