#pragma once
#include "engine/render/RenderOutput.h"

namespace engine {

// A headless run that takes no snapshot: nothing is drawn.
class NullOutput final : public RenderOutput {
 public:
  bool Draws() const override { return false; }
  void Draw(const DrawList&, int, int, Color) override {}
  bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};

}  // namespace engine
