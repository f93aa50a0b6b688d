/*
 * Turns the bytes of a sound file into an immutable SoundData. Decode picks a decoder by the first
 * four bytes, and both decoders end in FromSamples with interleaved 16-bit values. ForStreaming
 * takes the same path for a WAVE file, but for Ogg Vorbis it opens the decoder just to check the
 * header and read the length, then keeps the compressed bytes. Damaged input leaves as an
 * AssetError carrying the caller's origin text.
 */
#include "engine/audio/SoundData.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/content/AssetError.h"

namespace engine {
namespace {

// Each byte is widened to 32 bits before its shift, since a high byte of 0x80 or more shifted by
// 24 would overflow a signed int. Building the value from shifts gives the same result on any host
// byte order.
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Reads one little-endian sample and brings it to 16 bits. Integers wider than 16 bits keep just
// their top two bytes, hence the offsets of 1 for 24 bits and 2 for 32.
int16_t ToSample(const uint8_t* p, int bits, bool isFloat) {
  if (isFloat) {
    float f;
    std::memcpy(&f, p, 4);
    // NaN would pass through clamp, and converting it to an integer is undefined. Infinities also
    // become silence here, not full scale.
    if (!std::isfinite(f)) f = 0;
    return static_cast<int16_t>(std::clamp(f, -1.0f, 1.0f) * 32767.0f);
  }
  switch (bits) {
    case 8:
      // 8-bit WAVE samples are unsigned around 128: byte 0 becomes -32768, 128 becomes 0 and 255
      // becomes 32512.
      return static_cast<int16_t>((int{p[0]} - 128) << 8);
    case 16:
      return static_cast<int16_t>(Le16(p));
    case 24:
      return static_cast<int16_t>(Le16(p + 1));
    default:
      return static_cast<int16_t>(Le16(p + 2));
  }
}

std::shared_ptr<const SoundData> DecodeWave(std::span<const uint8_t> b, const std::string& where) {
  // Never returns. The declared return type just lets callers write "return fail(...)".
  const auto fail = [&where](const std::string& why) -> std::shared_ptr<const SoundData> {
    throw AssetError(where + ": damaged WAVE file: " + why);
  };
  if (b.size() < 12 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return fail("no WAVE header");
  int channels = 0, rate = 0, bits = 0;
  bool isFloat = false, haveFormat = false;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint32_t size = Le32(b.data() + pos + 4);
    const uint8_t* body = b.data() + pos + 8;
    // The loop condition guarantees pos + 8 <= b.size(), so this subtraction cannot wrap. Every
    // later read of the chunk body relies on this check.
    if (size > b.size() - pos - 8) return fail("a chunk runs past the end of the file");
    if (std::memcmp(b.data() + pos, "fmt ", 4) == 0) {
      if (size < 16) return fail("format chunk too short");
      const uint16_t format = Le16(body);
      channels = Le16(body + 2);
      rate = static_cast<int>(Le32(body + 4));
      bits = Le16(body + 14);
      isFloat = format == 3;
      // The extensible format keeps its real sample type at byte 24 of the chunk body, so at least
      // 26 bytes must be present to read it.
      if (format == 0xFFFE && size >= 26) isFloat = Le16(body + 24) == 3;
      if (format != 1 && format != 3 && format != 0xFFFE) return fail("not PCM or float samples");
      if (isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return fail("unsupported sample size " + std::to_string(bits));
      }
      if (channels < 1 || channels > 8 || rate < 1 || rate > 384000) {
        return fail("channel count or sample rate out of range");
      }
      haveFormat = true;
    } else if (std::memcmp(b.data() + pos, "data", 4) == 0) {
      // Without a format, channels and bits are still zero and the frame size below would be a
      // zero divisor.
      if (!haveFormat) return fail("data before format");
      const size_t frameBytes = static_cast<size_t>(channels) * static_cast<size_t>(bits / 8);
      // Rounds down, so a trailing partial frame is dropped: 10 bytes of 16-bit stereo, at 4 bytes
      // a frame, give 2 frames and 4 sample values.
      const size_t frames = size / frameBytes;
      std::vector<int16_t> samples(frames * static_cast<size_t>(channels));
      for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = ToSample(body + i * static_cast<size_t>(bits / 8), bits, isFloat);
      }
      return SoundData::FromSamples(channels, rate, std::move(samples));
    }
    // Chunks are padded to an even length that the size field leaves out: a 5-byte chunk advances
    // pos by 8 + 5 + 1 = 14.
    pos += 8 + size + (size & 1);
  }
  return fail("no data chunk");
}

using VorbisHandle = std::unique_ptr<stb_vorbis, decltype(&stb_vorbis_close)>;

// The decoder reads from b in place, so those bytes must outlive the returned handle. The handle
// closes the decoder on every exit, including the throw for a bad channel count.
VorbisHandle OpenVorbis(std::span<const uint8_t> b, const std::string& where,
                        stb_vorbis_info& info) {
  if (b.size() > static_cast<size_t>(INT32_MAX)) throw AssetError(where + ": file too large");
  int error = 0;
  VorbisHandle v(stb_vorbis_open_memory(b.data(), static_cast<int>(b.size()), &error, nullptr),
                 &stb_vorbis_close);
  if (!v)
    throw AssetError(where + ": damaged Ogg Vorbis file (error " + std::to_string(error) + ")");
  info = stb_vorbis_get_info(v.get());
  if (info.channels < 1 || info.channels > 8 || info.sample_rate < 1) {
    throw AssetError(where + ": Ogg Vorbis channel count or sample rate out of range");
  }
  return v;
}

std::shared_ptr<const SoundData> DecodeVorbis(std::span<const uint8_t> b,
                                              const std::string& where) {
  stb_vorbis_info info{};
  const VorbisHandle v = OpenVorbis(b, where, info);
  std::vector<int16_t> samples;
  // Real streams expand far less than this; a tiny file claiming hours of sound is hostile.
  const size_t cap = std::min(SoundData::kMaxSampleValues, b.size() * SoundData::kMaxExpansion);
  // The stated length only sizes the first reservation; decoding stops at the cap either way.
  const size_t stated = static_cast<size_t>(stb_vorbis_stream_length_in_samples(v.get())) *
                        static_cast<size_t>(info.channels);
  samples.reserve(std::min(stated, cap));
  short buffer[4096];
  for (;;) {
    // The last argument counts shorts, but the result counts frames per channel: a full stereo
    // buffer returns 2048 frames, or 4096 values.
    const int frames =
        stb_vorbis_get_samples_short_interleaved(v.get(), info.channels, buffer, 4096);
    if (frames <= 0) break;
    const size_t values = static_cast<size_t>(frames) * static_cast<size_t>(info.channels);
    // Tested before the insert, so the vector never grows past the cap. A 1000-byte file may yield
    // at most 128000 values.
    if (samples.size() + values > cap) {
      throw AssetError(where + ": Ogg Vorbis stream longer than the largest clip accepted");
    }
    samples.insert(samples.end(), buffer, buffer + values);
  }
  return SoundData::FromSamples(info.channels, static_cast<int>(info.sample_rate),
                                std::move(samples));
}

// Looks at the container tag alone. DecodeWave checks the WAVE tag, so another kind of RIFF file
// is reported as a damaged WAVE file.
bool IsWave(std::span<const uint8_t> b) {
  return b.size() >= 4 && std::memcmp(b.data(), "RIFF", 4) == 0;
}
bool IsOgg(std::span<const uint8_t> b) {
  return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0;
}

}  // namespace

std::shared_ptr<const SoundData> SoundData::FromSamples(int channels, int rate,
                                                        std::vector<int16_t> samples) {
  if (channels < 1 || rate < 1) throw AssetError("an audio clip needs channels and a rate");
  auto data = std::make_shared<SoundData>();
  data->channels = channels;
  data->rate = rate;
  data->frames = static_cast<int64_t>(samples.size()) / channels;
  data->pcm = std::move(samples);
  return data;
}

std::shared_ptr<const SoundData> SoundData::Decode(std::span<const uint8_t> bytes,
                                                   std::string_view origin) {
  const std::string where(origin);
  if (IsWave(bytes)) return DecodeWave(bytes, where);
  if (IsOgg(bytes)) return DecodeVorbis(bytes, where);
  throw AssetError(where + ": not a WAVE or Ogg Vorbis file");
}

std::shared_ptr<const SoundData> SoundData::ForStreaming(std::vector<uint8_t> bytes,
                                                         std::string_view origin) {
  if (!IsOgg(bytes)) return Decode(bytes, origin);
  const std::string where(origin);
  stb_vorbis_info info{};
  const VorbisHandle v = OpenVorbis(bytes, where, info);
  const unsigned length = stb_vorbis_stream_length_in_samples(v.get());
  // The decoder reports an unknown length as 0. A streamed sound has no decoded samples to count,
  // so frames can come from nowhere else.
  if (length == 0) throw AssetError(where + ": Ogg Vorbis stream without a length");
  auto data = std::make_shared<SoundData>();
  data->channels = info.channels;
  data->rate = static_cast<int>(info.sample_rate);
  data->frames = length;
  // The decoder v is still open on this buffer. Moving the vector hands over the same allocation,
  // so its pointer stays valid until v closes at return.
  data->vorbis = std::move(bytes);
  return data;
}

}  // namespace engine
