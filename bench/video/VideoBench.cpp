// One 720p frame through the video player's path (worker decode into planes, upload into the
// plane textures on the main thread) against libavcodec's decode of the same frames alone.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/content/Texture2D.h"
#include "engine/player/Player.h"
#include "engine/video/VideoDecoder.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFrames = 60;
constexpr double kFps = 30;

// Two seconds of 1280 × 720 H.264 at 30 frames a second, made once by the ffmpeg program.
const std::string& Clip() {
  static const std::string path = [] {
    const fs::path file = fs::temp_directory_path() / "orvo-bench-720p.mp4";
    const std::string command =
        "ffmpeg -v error -y -f lavfi -i testsrc2=s=1280x720:r=30:d=2 -c:v libx264 "
        "-pix_fmt yuv420p -preset veryfast " +
        file.string();
    if (std::system(command.c_str()) != 0) throw std::runtime_error("ffmpeg failed");
    return file.string();
  }();
  return path;
}

void DecodeAndUpload(benchmark::State& state) {
  engine::Player player;
  using Tex = engine::Texture2D;
  auto* y = engine::Asset::Create<Tex>(1280, 720, Tex::Format::R8);
  auto* u = engine::Asset::Create<Tex>(640, 360, Tex::Format::R8);
  auto* v = engine::Asset::Create<Tex>(640, 360, Tex::Format::R8);
  const std::string& clip = Clip();  // made before the timing starts
  int64_t frames = 0;
  for (auto _ : state) {
    // Opening the file is not a frame's work: only the frames are timed, on both sides.
    state.PauseTiming();
    auto decoder = std::make_unique<engine::VideoDecoder>(clip);
    decoder->WaitForEvent();
    state.ResumeTiming();
    for (int i = 0; i < kFrames; ++i) {
      const engine::VideoFrame* frame = decoder->Take(i / kFps, true);
      if (frame == nullptr) continue;
      y->UpdatePixels(frame->y);
      u->UpdatePixels(frame->u);
      v->UpdatePixels(frame->v);
      ++frames;
    }
    state.PauseTiming();  // the decoder's teardown (joining the worker) is not a frame's work
    decoder.reset();
    state.ResumeTiming();
  }
  state.counters["metric"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(DecodeAndUpload)
    ->Name("video.decode_frame/subject")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void DecodeAlone(benchmark::State& state) {
  const std::string& clip = Clip();
  int64_t frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    AVFormatContext* format = nullptr;
    avformat_open_input(&format, clip.c_str(), nullptr, nullptr);
    avformat_find_stream_info(format, nullptr);
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
    AVCodecContext* codec = avcodec_alloc_context3(decoder);
    avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
    codec->thread_count = 2;
    codec->thread_type = FF_THREAD_SLICE;  // as the player decodes
    avcodec_open2(codec, decoder, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    state.ResumeTiming();
    int got = 0;
    bool draining = false;
    while (got < kFrames) {
      const int r = avcodec_receive_frame(codec, frame);
      if (r == 0) {
        ++got;
        av_frame_unref(frame);
        continue;
      }
      if (r != AVERROR(EAGAIN) || draining) break;
      if (av_read_frame(format, packet) < 0) {
        avcodec_send_packet(codec, nullptr);
        draining = true;
        continue;
      }
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
    frames += got;
    state.PauseTiming();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    state.ResumeTiming();
  }
  state.counters["metric"] = benchmark::Counter(
      static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(DecodeAlone)
    ->Name("video.decode_frame/baseline")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
