/*
 * Polls dirty flags: Report gathers the graphics of the active canvases, sorts them into two
 * queues and turns each entry into a line, which LateUpdate logs. The member vectors hold plain
 * pointers and are refilled on each call before they are read.
 */
#include "ui/ListenCanvasRebuild.h"

#include "engine/console/Console.h"
#include "engine/object/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace {

std::string Line(const engine::Graphic& graphic) {
  const engine::Canvas* canvas = graphic.GetCanvas();
  // A graphic without a canvas is still reported, with an empty canvas name.
  const std::string canvasName = canvas != nullptr ? canvas->ObjectName() : std::string();
  return graphic.ObjectName() + "引起" + canvasName + "网格重建";
}

}  // namespace

std::vector<std::string> ListenCanvasRebuild::Report() {
  // The queues are taken afresh each frame: what they held before was rebuilt or is listed
  // again.
  graphics_.clear();
  for (const engine::Canvas* canvas : engine::Canvas::ActiveCanvases())
    canvas->CollectGraphics(graphics_);
  m_LayoutRebuildQueue.clear();
  m_GraphicRebuildQueue.clear();
  for (engine::Graphic* graphic : graphics_) {
    if (graphic->IsLayoutDirty()) m_LayoutRebuildQueue.push_back(graphic);
    // One entry even when vertices and material are both dirty.
    if (graphic->IsVerticesDirty() || graphic->IsMaterialDirty())
      m_GraphicRebuildQueue.push_back(graphic);
  }
  std::vector<std::string> lines;
  for (const auto* queue : {&m_LayoutRebuildQueue, &m_GraphicRebuildQueue}) {
    for (const engine::Graphic* graphic : *queue)
      lines.push_back(Line(*graphic));
  }
  return lines;
}

void ListenCanvasRebuild::LateUpdate() {
  for (const std::string& line : Report())
    engine::Console::Log(line);
}
