#include "ui/ListenCanvasRebuild.h"

#include <algorithm>
#include <string>

#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace {

std::string Line(const engine::Graphic& graphic) {
  const engine::Canvas* canvas = graphic.GetCanvas();
  const std::string canvasName = canvas != nullptr ? canvas->ObjectName() : std::string();
  return graphic.ObjectName() + "引起" + canvasName + "网格重建";
}

}  // namespace

void ListenCanvasRebuild::Take(Queue& queue, const std::vector<engine::Graphic*>& dirty,
                               std::vector<std::string>& lines) {
  queue.waiting.clear();
  for (const engine::Graphic* graphic : dirty) {
    const uint64_t serial = graphic->Serial();
    if (!std::binary_search(queue.reported.begin(), queue.reported.end(), serial))
      lines.push_back(Line(*graphic));
    queue.waiting.push_back(serial);
  }
  std::sort(queue.waiting.begin(), queue.waiting.end());
  // An element rebuilt since leaves the queue: dirtied again, it is written again.
  queue.reported.swap(queue.waiting);
}

std::vector<std::string> ListenCanvasRebuild::Report() {
  graphics_.clear();
  for (const engine::Canvas* canvas : engine::Canvas::ActiveCanvases())
    canvas->CollectGraphics(graphics_);
  layout_.clear();
  vertices_.clear();
  for (engine::Graphic* graphic : graphics_) {
    if (graphic->IsLayoutDirty()) layout_.push_back(graphic);
    if (graphic->IsVerticesDirty() || graphic->IsMaterialDirty()) vertices_.push_back(graphic);
  }
  std::vector<std::string> lines;
  Take(m_LayoutRebuildQueue, layout_, lines);
  Take(m_GraphicRebuildQueue, vertices_, lines);
  return lines;
}

void ListenCanvasRebuild::LateUpdate() {
  for (const std::string& line : Report())
    engine::Console::Log(line);
}
