/*
 * Draws a frame's batches in list order, setting the clip and finding the SDL texture for each
 * before handing its triangles to the renderer. Draw asks TextureFor, which stamps the cache entry
 * with the current frame and gives back the stored texture while version and size still match;
 * otherwise Upload or UploadYuv refreshes it. The frame counter moves once per Draw and is the
 * clock by which Evict finds stale entries. The renderer must outlive this object, because the
 * cached textures belong to it.
 */
#include "engine/render/sdl/SdlRasteriser.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>

#include "engine/console/Console.h"

namespace engine {
namespace {

// Lets the grey copy of a texture share the map with the plain one: serial 5 is kept under 5 and,
// in grey, under 2^63 + 5. This holds as long as serials stay below 2^63.
constexpr uint64_t kGrayKey = uint64_t{1} << 63;
// Counted in Draw calls, not in time. Evict runs at every 120th call, so an entry goes after 601
// to 720 calls without use: one last used at call 120 is exactly 600 old at call 720, stays, and
// is freed at call 840.
constexpr uint64_t kEvictAfterFrames = 600;

// Draw passes the vertex array to SDL by a cast, without converting it. A change to either layout
// has to stop the build here, or SDL would read colours and coordinates from the wrong bytes.
static_assert(sizeof(DrawVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(DrawVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(DrawVertex, u) == offsetof(SDL_Vertex, tex_coord));

// The weights add up to 256, so the shift by 8 brings the sum back into a byte: white gives 255 ×
// 256 >> 8 = 255, and pure green 255 × 150 >> 8 = 149.
uint8_t Luma(uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint8_t>((r * 77 + g * 150 + b * 29) >> 8);
}

}  // namespace

SdlRasteriser::SdlRasteriser(SDL_Renderer* renderer) : renderer_(renderer) {}

SdlRasteriser::~SdlRasteriser() {
  for (auto& [key, entry] : cache_) {
    if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
  }
}

SDL_Texture* SdlRasteriser::Upload(Entry& entry, const Texture2D& texture, bool gray) {
  const int w = texture.Width();
  const int h = texture.Height();
  // An empty texture is not marked as refused, so it is tried again at the next draw and appears
  // once it has a size.
  if (w <= 0 || h <= 0) return nullptr;
  if (w > kMaxTextureSide || h > kMaxTextureSide) {
    if (!entry.refused) {
      Console::LogError("texture '" + texture.Name() + "' of " + std::to_string(w) + "x" +
                        std::to_string(h) + " pixels is larger than " +
                        std::to_string(kMaxTextureSide) + " a side; it is not drawn");
    }
    entry.refused = true;
    return nullptr;
  }
  // An SDL texture cannot change its size, so other dimensions need a new one. With the same
  // dimensions only the pixels are replaced.
  if (entry.texture == nullptr || entry.width != w || entry.height != h) {
    if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
    entry.texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
    if (entry.texture == nullptr) {
      Console::LogError("cannot make a texture for '" + texture.Name() + "': " + SDL_GetError());
      entry.refused = true;
      return nullptr;
    }
    SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    // Sprites are drawn at other sizes than their pixels: filtered where the renderer can.
    SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
    entry.width = w;
    entry.height = h;
  }
  const std::vector<uint8_t>& pixels = texture.Pixels();
  const bool single = texture.PixelFormat() == Texture2D::Format::R8;
  // Four-byte pixels go to SDL as they are. The other cases are first widened or greyed in the
  // scratch buffer, a member so that later uploads can reuse its memory.
  if (!single && !gray) {
    SDL_UpdateTexture(entry.texture, nullptr, pixels.data(), w * 4);
  } else {
    scratch_.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    for (size_t i = 0; i < n; ++i) {
      uint8_t* out = &scratch_[i * 4];
      if (single) {
        // One channel spread over red, green and blue is already grey, so a grey variant needs no
        // Luma here. The source has no alpha, hence the opaque 255.
        out[0] = out[1] = out[2] = pixels[i];
        out[3] = 255;
      } else {
        out[0] = out[1] = out[2] = Luma(pixels[i * 4], pixels[i * 4 + 1], pixels[i * 4 + 2]);
        out[3] = pixels[i * 4 + 3];
      }
    }
    SDL_UpdateTexture(entry.texture, nullptr, scratch_.data(), w * 4);
  }
  // Noted only after the pixels have been handed over, since TextureFor takes a matching version
  // as proof that the upload is current.
  entry.version = texture.Version();
  return entry.texture;
}

SDL_Texture* SdlRasteriser::UploadYuv(Entry& entry, const Material& material) {
  const Texture2D* y = material.GetTexture("_YTex");
  const Texture2D* u = material.GetTexture("_UTex");
  const Texture2D* v = material.GetTexture("_VTex");
  if (y == nullptr || u == nullptr || v == nullptr) return nullptr;
  // One number stands for all three planes: versions 3, 3 and 3 give 9, and when one plane moves
  // on to 4 the sum of 10 causes a new upload.
  const uint64_t version = y->Version() + u->Version() + v->Version();
  const int w = y->Width();
  const int h = y->Height();
  if (entry.texture != nullptr && entry.width == w && entry.height == h &&
      entry.version == version) {
    return entry.texture;
  }
  // These failures leave the entry unrefused and print nothing, so the planes are looked at again
  // at the next draw.
  if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) return nullptr;
  if (entry.texture == nullptr || entry.width != w || entry.height != h) {
    if (entry.texture != nullptr) SDL_DestroyTexture(entry.texture);
    entry.texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (entry.texture == nullptr) return nullptr;
    entry.width = w;
    entry.height = h;
  }
  // The planes hold one byte per pixel, so their widths serve as row pitches. IYUV halves the
  // chroma in both directions: for a 640×360 y plane SDL reads u and v as 320×180.
  SDL_UpdateYUVTexture(entry.texture, nullptr, y->Pixels().data(), y->Width(), u->Pixels().data(),
                       u->Width(), v->Pixels().data(), v->Width());
  entry.version = version;
  return entry.texture;
}

SDL_Texture* SdlRasteriser::TextureFor(const DrawBatch& batch) {
  if (batch.pass == DrawPass::Yuv) {
    const Material* material = batch.material.Get();
    if (material == nullptr) return nullptr;
    Entry& entry = cache_[material->Serial()];
    // Stamped before anything can fail or return early, so that an entry still asked for is not
    // evicted, even when it yields no texture.
    entry.lastUsed = frame_;
    return UploadYuv(entry, *material);
  }
  const Texture2D* texture = batch.texture.Get();
  if (texture == nullptr) return nullptr;
  const bool gray = batch.pass == DrawPass::Gray;
  Entry& entry = cache_[texture->Serial() | (gray ? kGrayKey : 0)];
  entry.lastUsed = frame_;
  if (entry.refused) return nullptr;
  if (entry.texture != nullptr && entry.version == texture->Version() &&
      entry.width == texture->Width() && entry.height == texture->Height()) {
    return entry.texture;
  }
  return Upload(entry, *texture, gray);
}

void SdlRasteriser::Draw(const DrawList& list, Color clear) {
  ++frame_;
  const auto channel = [](float c) { return static_cast<Uint8>(std::clamp(c, 0.0f, 1.0f) * 255); };
  // The previous frame may have ended inside a clip, while the flag below starts as false. Without
  // this reset the first unclipped batches would be cut by the old rectangle.
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, channel(clear.r), channel(clear.g), channel(clear.b),
                         channel(clear.a));
  // Clearing with blending on would blend every pixel of the frame; untextured triangles need it.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderClear(renderer_);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  bool clipped = false;
  for (const DrawBatch& batch : list.batches) {
    // Null from TextureFor has two meanings, told apart here: a reference with serial 0 is an
    // untextured batch, drawn in its vertex colours, while one with a serial has a texture that
    // could not be had.
    const bool textured = batch.texture.Serial() != 0 || batch.pass == DrawPass::Yuv;
    SDL_Texture* texture = TextureFor(batch);
    // A batch whose texture cannot be drawn is left out rather than drawn as a white block.
    if (textured && texture == nullptr) continue;
    if (batch.clipped) {
      const SDL_Rect clip{batch.clip.x, batch.clip.y, batch.clip.width, batch.clip.height};
      // Skipping before the clip is set keeps the flag and the renderer's state in step.
      if (clip.w <= 0 || clip.h <= 0) continue;
      SDL_RenderSetClipRect(renderer_, &clip);
      clipped = true;
    } else if (clipped) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      clipped = false;
    }
    // The pointer already starts at the batch's first vertex, so indices count from there: with
    // firstVertex 40, index 2 means vertex 42 of the list.
    const auto* vertices = reinterpret_cast<const SDL_Vertex*>(&list.vertices[batch.firstVertex]);
    SDL_RenderGeometry(renderer_, texture, vertices, static_cast<int>(batch.vertexCount),
                       &list.indices[batch.firstIndex], static_cast<int>(batch.indexCount));
  }
  if (frame_ % 120 == 0) Evict();
}

void SdlRasteriser::Evict() {
  for (auto it = cache_.begin(); it != cache_.end();) {
    if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
      if (it->second.texture != nullptr) SDL_DestroyTexture(it->second.texture);
      it = cache_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
