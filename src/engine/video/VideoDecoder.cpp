/*
 * Decodes one video with FFmpeg on a worker thread and hands pictures to the main thread as
 * indices into a fixed pool. A slot goes from free_ to the worker, then through ready_ and held_
 * back to free_, or back early when it is dropped or a restart makes it stale. mutex_ guards these
 * lists and the flags, while pixels are written without it, because a slot being decoded is in
 * none of the lists. Both threads sleep on wake_. Failures thrown as VideoError end in Run, which
 * posts them as the Error event.
 */
#include "engine/video/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {
namespace {

constexpr int kAudioRate = 48000;

struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecFreer {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct ResampleFreer {
  void operator()(SwrContext* s) const { swr_free(&s); }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFreer>;
using FramePtr = std::unique_ptr<AVFrame, FrameFreer>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFreer>;

// A failure with the library's code and where it arose.
struct VideoError : std::runtime_error {
  VideoError(int c, int where, const std::string& what)
      : std::runtime_error(what), code(c), extra(where) {}
  int code;
  int extra;
};

std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

FormatPtr OpenFormat(const std::string& path) {
  AVFormatContext* raw = nullptr;
  int r = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
  if (r < 0)
    throw VideoError(r, VideoDecoder::kErrorOpen, "cannot open " + path + ": " + ErrorText(r));
  // Ownership starts only here: a failed open frees what it allocated and leaves raw null.
  FormatPtr format(raw);
  r = avformat_find_stream_info(format.get(), nullptr);
  if (r < 0) throw VideoError(r, VideoDecoder::kErrorOpen, path + ": " + ErrorText(r));
  return format;
}

CodecPtr OpenCodec(AVFormatContext* format, int stream, int threads) {
  const AVCodecParameters* params = format->streams[stream]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(params->codec_id);
  if (decoder == nullptr)
    throw VideoError(AVERROR_DECODER_NOT_FOUND, VideoDecoder::kErrorStream,
                     "no decoder for the stream");
  CodecPtr codec(avcodec_alloc_context3(decoder));
  if (!codec) throw VideoError(AVERROR(ENOMEM), VideoDecoder::kErrorStream, "out of memory");
  int r = avcodec_parameters_to_context(codec.get(), params);
  if (r >= 0) {
    // Slice threads finish inside each decode call: a picture received is complete, and the
    // worker stays the only thread that touches it afterwards.
    codec->thread_count = threads;
    codec->thread_type = FF_THREAD_SLICE;
    r = avcodec_open2(codec.get(), decoder, nullptr);
  }
  if (r < 0)
    throw VideoError(r, VideoDecoder::kErrorStream, "cannot open the decoder: " + ErrorText(r));
  return codec;
}

// Receives the next frame of `stream`, reading packets as needed. False at the end.
bool NextFrame(AVFormatContext* format, AVCodecContext* codec, int stream, AVPacket* packet,
               AVFrame* frame, bool& draining) {
  // Asks the decoder first and feeds it a packet only when it wants more, because one packet can
  // yield no frame or several.
  for (;;) {
    const int r = avcodec_receive_frame(codec, frame);
    if (r == 0) return true;
    if (r == AVERROR_EOF) return false;
    if (r != AVERROR(EAGAIN)) throw VideoError(r, VideoDecoder::kErrorDecode, ErrorText(r));
    if (draining) return false;
    // Any read failure counts as the end of the file. The null packet makes the decoder hand out
    // the frames it still buffers before it reports AVERROR_EOF.
    if (av_read_frame(format, packet) < 0) {
      avcodec_send_packet(codec, nullptr);
      draining = true;
      continue;
    }
    if (packet->stream_index == stream) {
      // A damaged packet is skipped: the decoder conceals what it lost.
      avcodec_send_packet(codec, packet);
    }
    av_packet_unref(packet);
  }
}

// The whole audio track as 48 kHz stereo, or null when the file has none.
std::shared_ptr<const SoundData> DecodeAudio(const std::string& path) {
  // A separate open of the file, so reading the audio to its end leaves the video's read position
  // alone.
  const FormatPtr format = OpenFormat(path);
  const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (stream < 0) return nullptr;
  const CodecPtr codec = OpenCodec(format.get(), stream, 1);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  SwrContext* raw = nullptr;
  if (swr_alloc_set_opts2(&raw, &stereo, AV_SAMPLE_FMT_S16, kAudioRate, &codec->ch_layout,
                          codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0 ||
      swr_init(raw) < 0) {
    swr_free(&raw);
    throw VideoError(AVERROR(EINVAL), VideoDecoder::kErrorStream, "cannot convert the audio");
  }
  const std::unique_ptr<SwrContext, ResampleFreer> resample(raw);
  const PacketPtr packet(av_packet_alloc());
  const FramePtr frame(av_frame_alloc());
  std::vector<int16_t> samples;
  bool draining = false;
  // Appends one block of converted samples. The vector grows by the upper estimate and is then cut
  // to what arrived: room 1024 adds 2048 values for two channels, and got 1000 leaves 2000 of
  // them. The size limit is tested before growing, and a negative result keeps nothing.
  const auto convert = [&](const uint8_t** in, int count) {
    const int room = swr_get_out_samples(resample.get(), count);
    if (room <= 0) return;
    const size_t at = samples.size();
    if (at + static_cast<size_t>(room) * 2 > SoundData::kMaxSampleValues) {
      throw VideoError(AVERROR(ENOMEM), VideoDecoder::kErrorStream, "the audio track is too long");
    }
    samples.resize(at + static_cast<size_t>(room) * 2);
    uint8_t* out = reinterpret_cast<uint8_t*>(samples.data() + at);
    const int got = swr_convert(resample.get(), &out, room, in, count);
    samples.resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
  };
  while (NextFrame(format.get(), codec.get(), stream, packet.get(), frame.get(), draining)) {
    convert(const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
  }
  // Null input flushes the samples the resampler still holds back; without it the end of the track
  // would be missing.
  convert(nullptr, 0);
  if (samples.empty()) return nullptr;
  return SoundData::FromSamples(2, kAudioRate, std::move(samples));
}

}  // namespace

// The worker's decoding state.
struct VideoDecoder::Codec {
  FormatPtr format;
  CodecPtr codec;
  PacketPtr packet{av_packet_alloc()};
  FramePtr frame{av_frame_alloc()};
  std::unique_ptr<SwsContext, ScaleFreer> scale;
  int stream = -1;
  int width = 0, height = 0;
  double timeBase = 0;
  int64_t startPts = 0;
  bool draining = false;

  void Open(const std::string& path) {
    format = OpenFormat(path);
    stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) throw VideoError(stream, kErrorStream, path + " holds no video");
    codec = OpenCodec(format.get(), stream, 2);
    width = codec->width;
    height = codec->height;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
      throw VideoError(AVERROR_INVALIDDATA, kErrorStream, "picture size out of range");
    }
    const AVStream* s = format->streams[stream];
    timeBase = av_q2d(s->time_base);
    startPts = s->start_time == AV_NOPTS_VALUE ? 0 : s->start_time;
  }

  // The container's duration is in microseconds, so 2500000 gives 2500 ms. The stream's own
  // duration, in timeBase ticks, is the fallback, and 0 means unknown.
  int DurationMs() const {
    if (format->duration > 0) return static_cast<int>(format->duration * 1000 / AV_TIME_BASE);
    const AVStream* s = format->streams[stream];
    return s->duration > 0 ? static_cast<int>(static_cast<double>(s->duration) * timeBase * 1000)
                           : 0;
  }

  // Seeks to a key frame at or before the start. The flush drops what is left of the old pass and
  // lets the decoder accept packets again after draining, so the flag is cleared with it.
  void Rewind() {
    av_seek_frame(format.get(), stream, startPts, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(codec.get());
    draining = false;
  }

  // Decodes the next picture into `out`; false at the end of the file.
  bool Decode(VideoFrame& out) {
    if (!NextFrame(format.get(), codec.get(), stream, packet.get(), frame.get(), draining)) {
      return false;
    }
    const int64_t pts =
        frame->best_effort_timestamp == AV_NOPTS_VALUE ? startPts : frame->best_effort_timestamp;
    // Time counts from the stream's start: with a time base of 1/90000 and startPts 3000, pts
    // 93000 gives 1.0 second.
    out.time = static_cast<double>(pts - startPts) * timeBase;
    const int cw = (width + 1) / 2, ch = (height + 1) / 2;
    const bool planar420 =
        frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P;
    // Planes are copied directly only when layout and size both match what the pool was sized for;
    // otherwise the scaler converts to that size.
    if (planar420 && frame->width == width && frame->height == height) {
      CopyPlane(frame->data[0], frame->linesize[0], out.y.data(), width, height);
      CopyPlane(frame->data[1], frame->linesize[1], out.u.data(), cw, ch);
      CopyPlane(frame->data[2], frame->linesize[2], out.v.data(), cw, ch);
    } else {
      // The call reuses or frees the context it is given, so release must give up ownership first;
      // otherwise reset would free it a second time.
      scale.reset(sws_getCachedContext(
          scale.release(), frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
          width, height, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr));
      if (!scale) throw VideoError(AVERROR(EINVAL), kErrorDecode, "cannot convert the picture");
      uint8_t* planes[4] = {out.y.data(), out.u.data(), out.v.data(), nullptr};
      const int strides[4] = {width, cw, cw, 0};
      sws_scale(scale.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    }
    av_frame_unref(frame.get());
    return true;
  }

  // Library rows may be padded to a stride wider than w, while the pool's planes are packed
  // tightly, so rows are copied one at a time.
  static void CopyPlane(const uint8_t* from, int stride, uint8_t* to, int w, int h) {
    for (int row = 0; row < h; ++row)
      std::memcpy(to + static_cast<size_t>(row) * w, from + static_cast<ptrdiff_t>(row) * stride,
                  static_cast<size_t>(w));
  }
};

VideoDecoder::VideoDecoder(std::string path)
    : path_(std::move(path)), codec_(std::make_unique<Codec>()), pool_(kQueueFrames) {
  for (int i = 0; i < kQueueFrames; ++i)
    free_.push_back(i);
  worker_ = std::thread([this] { Run(); });
}

VideoDecoder::~VideoDecoder() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the lock so the worker cannot test it and then sleep through the notify. The
    // worker looks at it only in WaitForRoom, so the join waits for decoding in progress.
    stop_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

void VideoDecoder::Post(VideoEvent event) {
  {
    const std::lock_guard lock(mutex_);
    // Stays set after the event is taken, so later waits in WaitForEvent and Take do not block on
    // a worker that is gone.
    failed_ = failed_ || event.kind == VideoEvent::Kind::Error;
    events_.push_back(std::move(event));
  }
  wake_.notify_all();
}

void VideoDecoder::WaitForEvent() {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return !events_.empty() || failed_; });
}

std::vector<VideoEvent> VideoDecoder::TakeEvents() {
  std::vector<VideoEvent> out;
  const std::lock_guard lock(mutex_);
  out.swap(events_);
  return out;
}

// Waits for a free slot; false when stopping. `restart` is set when the main thread asked for
// the start again since the last call.
bool VideoDecoder::WaitForRoom(bool& restart) {
  std::unique_lock lock(mutex_);
  // ended_ keeps the worker asleep at the end of the file even with slots free; a restart wakes it
  // even with none free.
  wake_.wait(lock, [this] { return stop_ || (!free_.empty() && !ended_) || restarts_ != 0; });
  if (stop_) return false;
  restart = restarts_ != 0;
  restarts_ = 0;
  return true;
}

void VideoDecoder::Run() {
  try {
    codec_->Open(path_);
    const int cw = (codec_->width + 1) / 2, ch = (codec_->height + 1) / 2;
    for (VideoFrame& f : pool_) {
      // Sized once, before the first decode; Decode relies on these sizes when it writes its
      // planes.
      f.y.assign(static_cast<size_t>(codec_->width) * codec_->height, 16);
      f.u.assign(static_cast<size_t>(cw) * ch, 128);
      f.v.assign(static_cast<size_t>(cw) * ch, 128);
    }
    VideoEvent ready;
    ready.durationMs = codec_->DurationMs();
    ready.width = codec_->width;
    ready.height = codec_->height;
    ready.audio = DecodeAudio(path_);
    bool first = true;
    for (;;) {
      bool restart = false;
      if (!WaitForRoom(restart)) return;
      if (restart) {
        codec_->Rewind();
        // Back to waiting, since a restart does not promise a free slot.
        continue;
      }
      int slot;
      {
        const std::lock_guard lock(mutex_);
        // Not empty: WaitForRoom saw a free slot, and only this thread takes slots out.
        slot = free_.back();
        free_.pop_back();
      }
      const bool got = codec_->Decode(pool_[static_cast<size_t>(slot)]);
      {
        const std::lock_guard lock(mutex_);
        // A restart that arrived during the decode makes this picture stale, so its slot goes back
        // unused. The end of the old pass is ignored too; otherwise ended_ would keep the worker
        // asleep after the rewind.
        if (got && restarts_ == 0) {
          ready_.push_back(slot);
        } else {
          free_.push_back(slot);
          if (!got && restarts_ == 0) ended_ = true;
        }
      }
      wake_.notify_all();
      // Ready once the first picture can be shown.
      if (first && (got || ended_)) {
        first = false;
        Post(std::move(ready));
      }
    }
  } catch (const VideoError& e) {
    // Must come before the handler for std::exception, its base class, to keep the error's code
    // and place.
    Post(VideoEvent{VideoEvent::Kind::Error, 0, 0, 0, nullptr, e.code, e.extra, e.what()});
  } catch (const std::exception& e) {
    Post(VideoEvent{VideoEvent::Kind::Error, 0, 0, 0, nullptr, AVERROR_UNKNOWN, kErrorDecode,
                    e.what()});
  }
}

const VideoFrame* VideoDecoder::Take(double clock, bool wait) {
  const auto due = [this, clock](int slot) {
    return pool_[static_cast<size_t>(slot)].time <= clock + 1e-9;
  };
  // Every frame due is decoded once a later one is queued, the file has ended, or the ring is
  // full (its due frames are taken to make room, and the wait goes on).
  const auto settled = [&] {
    // Frames are queued in time order, so one at the back that is not yet due proves that all the
    // due ones are in.
    return ended_ || failed_ || stop_ || free_.empty() || (!ready_.empty() && !due(ready_.back()));
  };
  int taken = -1;
  std::unique_lock lock(mutex_);
  // From a fresh start with frames 0.1 s apart, four slots and clock 0.55, a waiting call empties
  // the ring as it fills, keeping only the newest due frame. It ends once 0.6 is queued, returns
  // 0.5 and has dropped the five before it.
  for (;;) {
    if (wait) wake_.wait(lock, settled);
    while (!ready_.empty() && due(ready_.front())) {
      if (taken >= 0) {
        free_.push_back(taken);
        ++dropped_;
      }
      taken = ready_.front();
      ready_.pop_front();
    }
    wake_.notify_all();
    // A full ring does not end the wait here, unlike in settled: the slots just freed let the
    // worker go on.
    if (!wait || ended_ || failed_ || stop_ || (!ready_.empty() && !due(ready_.back()))) break;
  }
  if (taken >= 0) {
    // The old picture's slot is given up only when a newer one replaces it.
    if (held_ >= 0) free_.push_back(held_);
    held_ = taken;
  }
  return taken < 0 ? nullptr : &pool_[static_cast<size_t>(taken)];
}

bool VideoDecoder::Finished() {
  const std::lock_guard lock(mutex_);
  return ended_ && ready_.empty();
}

void VideoDecoder::Restart() {
  {
    const std::lock_guard lock(mutex_);
    // Gives back the queued and held slots, which ends the caller's use of the last frame taken. A
    // slot still being decoded is in no list; Run sees restarts_ and returns it itself.
    for (const int slot : ready_)
      free_.push_back(slot);
    ready_.clear();
    if (held_ >= 0) free_.push_back(held_);
    held_ = -1;
    ended_ = false;
    ++restarts_;
  }
  wake_.notify_all();
}

}  // namespace engine
