/*
 * Turns audio into numbers a test can compare. Samples come in as an interleaved block or a WAV
 * file and are split into left and right floats in a `Heard`. Its `At` maps seconds to frame
 * indices, and those bound the half-open range [from, to) that the level and frequency functions
 * measure.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace orvo::test {

// What a listener heard: the left and right channels of a 16-bit stereo WAV capture, or of a
// rendered block, as floats.
struct Heard {
  int rate = 0;
  std::vector<float> left, right;

  size_t Frames() const { return left.size(); }
  size_t At(double seconds) const {
    // Times past the end clamp to the last frame, so the index is always a valid end of range. At
    // 48000 Hz, 0.05 s gives 2400.
    return std::min(left.size(), static_cast<size_t>(std::llround(seconds * rate)));
  }
};

inline Heard FromInterleaved(const std::vector<float>& stereo, int rate) {
  Heard h;
  h.rate = rate;
  for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
    h.left.push_back(stereo[i]);
    h.right.push_back(stereo[i + 1]);
  }
  return h;
}

inline Heard ReadCapture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // 44 bytes is the plain PCM header; the fixed offsets below rely on that layout, with the
  // samples straight after it.
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0) throw std::runtime_error("no WAV");
  // Reads `n` bytes as a little-endian number: 0x80 0xBB gives 0xBB80, or 48000. Going through
  // uint8_t keeps bytes above 0x7F from being sign-extended.
  const auto u = [&bytes](size_t at, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
      v |= uint32_t{static_cast<uint8_t>(bytes[at + i])} << (8 * i);
    return v;
  };
  if (u(22, 2) != 2 || u(34, 2) != 16) throw std::runtime_error("not 16-bit stereo");
  Heard h;
  h.rate = static_cast<int>(u(24, 4));
  // The size in the header is capped by the bytes really there, so a short file is not read past
  // its end. A stereo frame takes 4 bytes.
  const size_t frames = std::min<size_t>(u(40, 4), bytes.size() - 44) / 4;
  for (size_t i = 0; i < frames; ++i) {
    // The cast to int16_t restores the sign: 0xC000 becomes -16384, then -0.5.
    h.left.push_back(static_cast<int16_t>(u(44 + 4 * i, 2)) / 32768.0f);
    h.right.push_back(static_cast<int16_t>(u(46 + 4 * i, 2)) / 32768.0f);
  }
  return h;
}

inline double Rms(const std::vector<float>& s, size_t from, size_t to) {
  // An empty range counts as silence, which also avoids dividing by zero.
  if (to <= from) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i)
    sum += double{s[i]} * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// The frequency of a steady tone from its rising zero crossings, interpolated between samples.
inline double ToneFrequency(const std::vector<float>& s, size_t from, size_t to, int rate) {
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      // Finds where the line between the two samples meets zero: from -0.2 to 0.6 it does so 0.25
      // of a sample after the first.
      const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // N crossings enclose N - 1 periods. Eleven crossings spread over 1000 samples at 48000 Hz give
  // 10 * 48000 / 1000 = 480 Hz.
  return (crossings - 1) * rate / (last - first);
}

// The RMS of a sine of peak `amplitude`.
inline double SineRms(double amplitude) {
  return amplitude / std::sqrt(2.0);
}

}  // namespace orvo::test
