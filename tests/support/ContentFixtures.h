#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace orvo::test {

// A PNG of width × height pixels, every pixel 0xRRGGBBAA `rgba`.
std::string MakePng(int width, int height, uint32_t rgba);
// A 16-bit PCM RIFF/WAVE file of `frames` frames per channel, sample i of channel c = i + c.
std::string MakeWave(int channels, int rate, int frames);

}  // namespace orvo::test
