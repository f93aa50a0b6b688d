#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/DrawList.h"

namespace engine {

// Where frames go: a window, an off-screen surface, or nowhere (render/null). Main thread only.
class RenderOutput {
 public:
  virtual ~RenderOutput() = default;
  // Whether Draw makes pixels (the null output does not, and the renderer skips its work).
  virtual bool Draws() const = 0;
  // Draws a frame of width × height pixels: clears it to `clear`, then the list in order.
  virtual void Draw(const DrawList& list, int width, int height, Color clear) = 0;
  // Shows the frame drawn last (a window); nothing for the others.
  virtual void Present() {}
  // The frame drawn last as RGBA rows from the top; false when there is none.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
  // Platform events (a window's close and resize); called once a frame.
  virtual void PumpEvents() {}
  // The user asked to close the output (a window's close button).
  virtual bool CloseRequested() const { return false; }
  // The pixel size the output offers (a window after a resize); false when it has no size of
  // its own.
  virtual bool PixelSize(int& /*width*/, int& /*height*/) const { return false; }
};

}  // namespace engine
