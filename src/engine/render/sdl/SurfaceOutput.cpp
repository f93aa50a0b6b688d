/*
 * Renders frames into memory through a chain of surface, software renderer and rasteriser, each
 * built on the one before and released in reverse. Draw first lets Resize rebuild the chain if the
 * size differs, and ReadPixels then copies the finished surface out.
 */
#include "engine/render/sdl/SurfaceOutput.h"

#include <SDL.h>

#include <cstring>
#include <stdexcept>
#include <string>

namespace engine {

SurfaceOutput::SurfaceOutput() = default;

SurfaceOutput::~SurfaceOutput() {
  Release();
}

// Leaves all three members null, so it can run repeatedly, also after a Resize that threw halfway.
void SurfaceOutput::Release() {
  rasteriser_.reset();  // its textures belong to the renderer
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
  renderer_ = nullptr;
  surface_ = nullptr;
}

void SurfaceOutput::Resize(int width, int height) {
  // Keeping the chain for an unchanged size also keeps the rasteriser's uploaded textures; a new
  // size starts with an empty cache.
  if (surface_ != nullptr && surface_->w == width && surface_->h == height) return;
  Release();
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface_ == nullptr)
    throw std::runtime_error(std::string("cannot make an off-screen surface: ") + SDL_GetError());
  renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (renderer_ == nullptr)
    throw std::runtime_error(std::string("cannot make a software renderer: ") + SDL_GetError());
  rasteriser_ = std::make_unique<SdlRasteriser>(renderer_);
}

void SurfaceOutput::Draw(const DrawList& list, int width, int height, Color clear) {
  Resize(width, height);
  rasteriser_->Draw(list, clear);
  // SDL may queue drawing commands. Nothing is presented here, so the flush is what makes them
  // reach the surface.
  SDL_RenderFlush(renderer_);
  drawn_ = true;
}

bool SurfaceOutput::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
  if (!drawn_ || surface_ == nullptr) return false;
  width = surface_->w;
  height = surface_->h;
  rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  SDL_LockSurface(surface_);
  // Copied row by row because surface rows may be padded (pitch above width × 4), while the result
  // is tightly packed.
  for (int row = 0; row < height; ++row) {
    std::memcpy(&rgba[static_cast<size_t>(row) * static_cast<size_t>(width) * 4],
                static_cast<const uint8_t*>(surface_->pixels) +
                    static_cast<ptrdiff_t>(row) * surface_->pitch,
                static_cast<size_t>(width) * 4);
  }
  SDL_UnlockSurface(surface_);
  return true;
}

}  // namespace engine
