/*
 * Builds media files in memory as byte strings, and bundles on disk, so tests need no checked-in
 * content. PNG goes through stb, Ogg Vorbis through libvorbis, and WAVE is written field by field.
 * The two Ogg makers share one encoder and differ in quality and sample function. The tone WAVE
 * starts as a plain WAVE of the same shape, whose samples are then overwritten in place.
 */
#include "support/ContentFixtures.h"

#include <stb_image_write.h>

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/assets/BundleWriter.h"

namespace orvo::test {
namespace {

// stb may hand over its output in several pieces, so this appends to the string passed as context
// instead of assigning.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Writes the low byte first whatever the host's byte order: value 0x0102 with 2 bytes gives 02 01.
// Higher bytes that don't fit are dropped.
void Le(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string MakePng(int width, int height, uint32_t rgba) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) {
    // Going from the top byte down gives stb its R, G, B, A order: 0xFF800040 becomes FF 80 00 40.
    for (int shift = 24; shift >= 0; shift -= 8)
      pixels.push_back(static_cast<uint8_t>(rgba >> shift));
  }
  std::string out;
  stbi_write_png_to_func(&Append, &out, width, height, 4, pixels.data(), width * 4);
  return out;
}

std::string MakeWave(int channels, int rate, int frames) {
  const uint32_t dataBytes = static_cast<uint32_t>(frames * channels * 2);
  std::string out = "RIFF";
  // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. Ten stereo
  // frames hold 40 data bytes and give 76.
  Le(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  Le(out, 16, 4);
  // Format 1 is uncompressed PCM.
  Le(out, 1, 2);
  Le(out, static_cast<uint32_t>(channels), 2);
  Le(out, static_cast<uint32_t>(rate), 4);
  // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
  Le(out, static_cast<uint32_t>(rate * channels * 2), 4);
  Le(out, static_cast<uint32_t>(channels * 2), 2);
  Le(out, 16, 2);
  out += "data";
  Le(out, dataBytes, 4);
  for (int i = 0; i < frames; ++i) {
    // Just the low 16 bits are stored, so a long ramp wraps: the value 32768 reads back as -32768.
    for (int c = 0; c < channels; ++c)
      Le(out, static_cast<uint32_t>(i + c), 2);
  }
  return out;
}

namespace {

// Encodes `frames` frames of sample(frame) on every channel, a block at a time.
template <class F>
std::string EncodeOgg(int channels, int rate, int64_t frames, float quality, F sample) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, quality);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  std::string out;
  ogg_page page;
  // The page points into memory owned by the stream, so its bytes are copied out before the next
  // stream call.
  const auto appendPage = [&out, &page] {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  // Flushing forces the three header packets out now, because Vorbis audio has to begin on a fresh
  // page.
  while (ogg_stream_flush(&os, &page) != 0)
    appendPage();
  // Moves all blocks the encoder has ready into pages. Here pageout releases a page once enough
  // data has gathered, so leftovers stay in the stream until the final flush.
  const auto drain = [&] {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page) != 0)
          appendPage();
      }
    }
  };
  constexpr int kChunk = 8192;
  for (int64_t at = 0; at < frames; at += kChunk) {
    // The last chunk may be short: 10000 frames are sent as 8192 and 1808.
    const int n = static_cast<int>(std::min<int64_t>(kChunk, frames - at));
    float** buffer = vorbis_analysis_buffer(&vd, n);
    for (int c = 0; c < channels; ++c) {
      for (int i = 0; i < n; ++i)
        buffer[c][i] = sample(at + i);
    }
    vorbis_analysis_wrote(&vd, n);
    drain();
  }
  // Writing zero samples marks the end of the stream, which lets the encoder release its remaining
  // blocks.
  vorbis_analysis_wrote(&vd, 0);
  drain();
  while (ogg_stream_flush(&os, &page) != 0)
    appendPage();
  // Teardown runs in reverse of setup, since the block uses the DSP state and that state uses the
  // info.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

}  // namespace

std::string MakeOgg(int channels, int rate, int frames) {
  return EncodeOgg(channels, rate, frames, 0.3f,
                   [](int64_t i) { return 0.25f * std::sin(static_cast<float>(i) * 0.05f); });
}

std::string MakeToneOgg(int channels, int rate, int64_t frames, double hz, double amplitude) {
  // Radians per frame: 441 Hz at 44100 Hz gives about 0.0628, a period of 100 frames.
  const double w = 2 * 3.14159265358979323846 * hz / rate;
  return EncodeOgg(channels, rate, frames, 0.1f, [w, amplitude](int64_t i) {
    return static_cast<float>(amplitude * std::sin(w * static_cast<double>(i)));
  });
}

std::string MakeToneWave(int channels, int rate, int frames, double hz, double amplitude) {
  const double w = 2 * 3.14159265358979323846 * hz / rate;
  std::string out = MakeWave(channels, rate, frames);
  // Counting back from the end finds the first sample without repeating the header's length.
  char* data = out.data() + (out.size() - static_cast<size_t>(frames) * channels * 2);
  for (int i = 0; i < frames; ++i) {
    // With an amplitude of at most 1 the product stays within ±32767 and fits 16 bits.
    const auto v = static_cast<int16_t>(std::lrint(32767.0 * amplitude * std::sin(w * i)));
    for (int c = 0; c < channels; ++c) {
      // Channels are interleaved: in stereo, frame 3 of channel 1 starts at byte (3 * 2 + 1) * 2 =
      // 14.
      const size_t at = (static_cast<size_t>(i) * channels + c) * 2;
      data[at] = static_cast<char>(v & 0xFF);
      data[at + 1] = static_cast<char>((v >> 8) & 0xFF);
    }
  }
  return out;
}

std::filesystem::path WriteBundle(const std::filesystem::path& file,
                                  const std::vector<BundleAsset>& assets) {
  engine::BundleWriter writer;
  for (const BundleAsset& a : assets)
    writer.Add(a.name, a.type, a.data);
  const std::vector<uint8_t> bytes = writer.Build();
  std::filesystem::create_directories(file.parent_path());
  // The stream closes on return, so the caller gets the path of a finished file.
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return file;
}

}  // namespace orvo::test
