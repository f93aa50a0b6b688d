#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

// Decoded audio: interleaved 16-bit samples, a channel count and a sample rate.
class AudioClip final : public Asset {
 public:
  enum class LoadState { Unloaded, Loading, Loaded, Failed };

  // Most sample values (all channels) one clip may decode to: a cap on what a small compressed
  // file can make the decoder allocate.
  static constexpr size_t kMaxSampleValues = size_t{1} << 26;
  // Most decoded sample values per byte of compressed file.
  static constexpr size_t kMaxExpansion = 128;

  AudioClip(int channels, int frequency, std::vector<int16_t> samples);

  // Decodes RIFF/WAVE (PCM 8, 16, 24 or 32 bits, or 32-bit float) or Ogg Vorbis, chosen by the
  // data's signature. Throws AssetError naming `origin` for anything else or damaged data.
  static AudioClip* FromFile(std::span<const uint8_t> bytes, std::string_view origin);

  int Channels() const { return channels_; }
  int Frequency() const { return frequency_; }
  // Sample frames per channel.
  int64_t Samples() const;
  // Length in seconds.
  double Length() const;
  const std::vector<int16_t>& Data() const { return data_; }
  LoadState GetLoadState() const { return LoadState::Loaded; }

  std::string TypeName() const override { return "AudioClip"; }

 private:
  int channels_;
  int frequency_;
  std::vector<int16_t> data_;
};

}  // namespace engine
