#include "support/ContentFixtures.h"

#include <stb_image_write.h>

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <fstream>

#include "engine/assets/BundleWriter.h"

namespace orvo::test {
namespace {

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::string*>(context);
  out->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

void Le(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string MakePng(int width, int height, uint32_t rgba) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) {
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
  Le(out, 36 + dataBytes, 4);
  out += "WAVEfmt ";
  Le(out, 16, 4);
  Le(out, 1, 2);
  Le(out, static_cast<uint32_t>(channels), 2);
  Le(out, static_cast<uint32_t>(rate), 4);
  Le(out, static_cast<uint32_t>(rate * channels * 2), 4);
  Le(out, static_cast<uint32_t>(channels * 2), 2);
  Le(out, 16, 2);
  out += "data";
  Le(out, dataBytes, 4);
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c)
      Le(out, static_cast<uint32_t>(i + c), 2);
  }
  return out;
}

std::string MakeOgg(int channels, int rate, int frames) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  vorbis_encode_init_vbr(&vi, channels, rate, 0.3f);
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
  const auto appendPage = [&out, &page] {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
  };
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  while (ogg_stream_flush(&os, &page) != 0)
    appendPage();
  float** buffer = vorbis_analysis_buffer(&vd, frames);
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < frames; ++i)
      buffer[c][i] = 0.25f * std::sin(static_cast<float>(i) * 0.05f);
  }
  vorbis_analysis_wrote(&vd, frames);
  vorbis_analysis_wrote(&vd, 0);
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
  while (ogg_stream_flush(&os, &page) != 0)
    appendPage();
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

std::filesystem::path WriteBundle(const std::filesystem::path& file,
                                  const std::vector<BundleAsset>& assets) {
  engine::BundleWriter writer;
  for (const BundleAsset& a : assets)
    writer.Add(a.name, a.type, a.data);
  const std::vector<uint8_t> bytes = writer.Build();
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return file;
}

}  // namespace orvo::test
