#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/math/Color.h"
#include "engine/render/DrawList.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// Draws draw lists with an SDL renderer it does not own. Keeps one SDL texture per engine
// texture (and per grey or video variant), uploads it again only when the texture's version
// has moved on, and frees the ones unused for a while. Textures larger than the rasteriser
// takes are refused once with an error line and not drawn.
class SdlRasteriser {
 public:
  static constexpr int kMaxTextureSide = 16384;

  explicit SdlRasteriser(SDL_Renderer* renderer);
  ~SdlRasteriser();
  SdlRasteriser(const SdlRasteriser&) = delete;
  SdlRasteriser& operator=(const SdlRasteriser&) = delete;

  void Draw(const DrawList& list, Color clear);
  size_t CachedTextures() const { return cache_.size(); }

 private:
  struct Entry {
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;  // of the texture, or the sum of the planes' versions
    int width = 0, height = 0;
    uint64_t lastUsed = 0;
    bool refused = false;
  };
  SDL_Texture* TextureFor(const DrawBatch& batch);
  SDL_Texture* Upload(Entry& entry, const Texture2D& texture, bool gray);
  SDL_Texture* UploadYuv(Entry& entry, const Material& material);
  void Evict();

  SDL_Renderer* renderer_;
  // Keyed by the texture's (or, for video, the material's) serial; grey variants set the top bit.
  std::unordered_map<uint64_t, Entry> cache_;
  std::vector<uint8_t> scratch_;
  uint64_t frame_ = 0;
};

}  // namespace engine
