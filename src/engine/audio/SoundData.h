#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace engine {

// Immutable sound: either decoded samples (interleaved 16-bit) or, for a streamed sound, the
// Ogg Vorbis bytes that the mixer decodes a block at a time while it plays. Shared between the
// main thread and the mixer through std::shared_ptr<const SoundData>; never changed once made.
struct SoundData {
  // Most sample values (all channels) one decoded sound may hold: a cap on what a small
  // compressed file can make the decoder allocate.
  static constexpr size_t kMaxSampleValues = size_t{1} << 26;
  // Most decoded sample values per byte of compressed file.
  static constexpr size_t kMaxExpansion = 128;

  int channels = 0;
  int rate = 0;
  int64_t frames = 0;           // sample frames per channel
  std::vector<int16_t> pcm;     // decoded samples; empty for a streamed sound
  std::vector<uint8_t> vorbis;  // the Ogg Vorbis file of a streamed sound

  bool Streamed() const { return !vorbis.empty(); }
  double Length() const { return rate > 0 ? static_cast<double>(frames) / rate : 0.0; }
  // Bytes held in memory (what a streamed sound saves is the decoded size).
  size_t MemoryBytes() const { return pcm.size() * sizeof(int16_t) + vorbis.size(); }

  // Decodes RIFF/WAVE (PCM 8, 16, 24 or 32 bits, or 32-bit float) or Ogg Vorbis, chosen by the
  // data's signature. Throws AssetError naming `origin` for anything else or damaged data.
  static std::shared_ptr<const SoundData> Decode(std::span<const uint8_t> bytes,
                                                 std::string_view origin);
  // The same, but an Ogg Vorbis file is kept compressed and streamed when played (its header is
  // checked and its length read now). A WAVE file is decoded as by Decode.
  static std::shared_ptr<const SoundData> ForStreaming(std::vector<uint8_t> bytes,
                                                       std::string_view origin);
  // Wraps decoded samples. Throws AssetError without channels or a rate.
  static std::shared_ptr<const SoundData> FromSamples(int channels, int rate,
                                                      std::vector<int16_t> samples);
};

}  // namespace engine
