#pragma once
#include <memory>

#include "engine/render/RenderOutput.h"
#include "engine/render/sdl/SdlRasteriser.h"

struct SDL_Surface;
struct SDL_Renderer;

namespace engine {

// Draws into a surface in memory with SDL's software renderer: headless snapshots and the
// pixel tests. Needs no display. The surface follows the frame size asked for.
class SurfaceOutput final : public RenderOutput {
 public:
  SurfaceOutput();
  ~SurfaceOutput() override;

  bool Draws() const override { return true; }
  void Draw(const DrawList& list, int width, int height, Color clear) override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;

 private:
  void Resize(int width, int height);
  void Release();

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRasteriser> rasteriser_;
  bool drawn_ = false;
};

}  // namespace engine
