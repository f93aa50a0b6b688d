#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

namespace engine {
class Graphic;
}

// A diagnostic: every frame, each UI element that waits for a layout or a graphic rebuild, and
// did not wait at the previous look, is written to the engine console as
// "<element>引起<canvas>网格重建" (the element caused a mesh rebuild of that canvas). The two
// queues are the graphics of the live canvases marked layout-dirty and vertex- or
// material-dirty; an element in both is written twice. Costs a walk of every drawn graphic a
// frame: for development builds. Main thread only.
class ListenCanvasRebuild : public engine::Behaviour {
 public:
  // The lines of the elements waiting now (what LateUpdate writes), in canvas drawing order,
  // the layout queue first.
  std::vector<std::string> Report();

 protected:
  void LateUpdate() override;

 private:
  struct Queue {
    std::vector<uint64_t> reported, waiting;  // serials of the graphics, sorted
  };
  // Takes a queue's waiting graphics; writes a line for each one it had not reported.
  static void Take(Queue& queue, const std::vector<engine::Graphic*>& dirty,
                   std::vector<std::string>& lines);

  Queue m_LayoutRebuildQueue;
  Queue m_GraphicRebuildQueue;
  std::vector<engine::Graphic*> graphics_, layout_, vertices_;
};
