/*
 * Builds clips around shared SoundData, either from samples or from file bytes; the two factories
 * differ in whether SoundData decodes or prepares for streaming.
 */
#include "engine/content/AudioClip.h"

#include "engine/content/AssetError.h"

namespace engine {

AudioClip::AudioClip(int channels, int frequency, std::vector<int16_t> samples)
    : data_(SoundData::FromSamples(channels, frequency, std::move(samples))) {}

AudioClip::AudioClip(std::shared_ptr<const SoundData> data) : data_(std::move(data)) {
  // Accessors such as Channels dereference data_ unchecked, so null must not get in.
  if (!data_) throw AssetError("an audio clip needs sound data");
}

AudioClip* AudioClip::FromFile(std::span<const uint8_t> bytes, std::string_view origin) {
  return Asset::Create<AudioClip>(SoundData::Decode(bytes, origin));
}

AudioClip* AudioClip::StreamFromFile(std::vector<uint8_t> bytes, std::string_view origin) {
  return Asset::Create<AudioClip>(SoundData::ForStreaming(std::move(bytes), origin));
}

}  // namespace engine
