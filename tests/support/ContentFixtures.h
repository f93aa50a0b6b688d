#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/BundleFormat.h"

namespace orvo::test {

// A PNG of width × height pixels, every pixel 0xRRGGBBAA `rgba`.
std::string MakePng(int width, int height, uint32_t rgba);
// A 16-bit PCM RIFF/WAVE file of `frames` frames per channel, sample i of channel c = i + c.
std::string MakeWave(int channels, int rate, int frames);
// An Ogg Vorbis file of `frames` frames per channel of a quiet sine tone.
std::string MakeOgg(int channels, int rate, int frames);
// A sine tone of `hz` at peak `amplitude` (0..1) on every channel: as 16-bit PCM WAVE, and as
// Ogg Vorbis (encoded a block at a time, so long tones stay cheap to make).
std::string MakeToneWave(int channels, int rate, int frames, double hz, double amplitude);
std::string MakeToneOgg(int channels, int rate, int64_t frames, double hz, double amplitude);

struct BundleAsset {
  std::string name;
  engine::AssetType type;
  std::string data;
};
// Writes a bundle file holding the assets (creating folders) and returns its path.
std::filesystem::path WriteBundle(const std::filesystem::path& file,
                                  const std::vector<BundleAsset>& assets);

}  // namespace orvo::test
