#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/SoundData.h"
#include "engine/content/Asset.h"

namespace engine {

// A sound asset: decoded samples, or a streamed Ogg Vorbis file (SoundData). Audio sources play
// its data; the data outlives the clip while a source still plays it.
class AudioClip final : public Asset {
 public:
  enum class LoadState { Unloaded, Loading, Loaded, Failed };

  static constexpr size_t kMaxSampleValues = SoundData::kMaxSampleValues;
  static constexpr size_t kMaxExpansion = SoundData::kMaxExpansion;

  AudioClip(int channels, int frequency, std::vector<int16_t> samples);
  explicit AudioClip(std::shared_ptr<const SoundData> data);

  // Decodes RIFF/WAVE (PCM 8, 16, 24 or 32 bits, or 32-bit float) or Ogg Vorbis, chosen by the
  // data's signature. Throws AssetError naming `origin` for anything else or damaged data.
  static AudioClip* FromFile(std::span<const uint8_t> bytes, std::string_view origin);
  // The same, but an Ogg Vorbis file stays compressed and is decoded a block at a time as it
  // plays (long music). Throws as FromFile.
  static AudioClip* StreamFromFile(std::vector<uint8_t> bytes, std::string_view origin);

  int Channels() const { return data_->channels; }
  int Frequency() const { return data_->rate; }
  // Sample frames per channel.
  int64_t Samples() const { return data_->frames; }
  // Length in seconds.
  double Length() const { return data_->Length(); }
  bool Streamed() const { return data_->Streamed(); }
  // Decoded samples, interleaved; empty for a streamed clip.
  const std::vector<int16_t>& Data() const { return data_->pcm; }
  const std::shared_ptr<const SoundData>& Sound() const { return data_; }
  LoadState GetLoadState() const { return LoadState::Loaded; }

  std::string TypeName() const override { return "AudioClip"; }

 private:
  std::shared_ptr<const SoundData> data_;
};

}  // namespace engine
