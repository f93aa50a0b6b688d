#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/SoundData.h"

namespace engine {

// One decoded picture: its three 8-bit planes (Y at full size, U and V at half size, rounded
// up) and the time it is shown at, in seconds from the start of the video.
struct VideoFrame {
  double time = 0;
  std::vector<uint8_t> y, u, v;
};

// What the decoder reports (VideoDecoder::TakeEvents).
struct VideoEvent {
  enum class Kind { Ready, Error };
  Kind kind = Kind::Ready;
  int durationMs = 0;  // Ready
  int width = 0, height = 0;
  std::shared_ptr<const SoundData> audio;  // Ready: the audio track, decoded (null: none)
  int code = 0, extra = 0;                 // Error: the library's error code, and where
  std::string message;
};

// Decodes a video file on a worker thread into YUV planes. The worker opens the file, decodes
// its audio track whole (for the mixer), reports Ready and then decodes ahead into a fixed
// ring of kQueueFrames frames: when the main thread falls behind, the worker waits and the main
// thread skips the frames whose time has passed (Take), so nothing queues without bound. A
// file that cannot be opened or decoded reports one Error. The main thread takes events,
// frames and the end; the worker touches nothing else. Destruction stops and joins the worker.
class VideoDecoder {
 public:
  static constexpr int kQueueFrames = 4;
  // Where an error arose (VideoEvent::extra).
  static constexpr int kErrorOpen = 1;
  static constexpr int kErrorStream = 2;
  static constexpr int kErrorDecode = 3;

  explicit VideoDecoder(std::string path);
  ~VideoDecoder();
  VideoDecoder(const VideoDecoder&) = delete;
  VideoDecoder& operator=(const VideoDecoder&) = delete;

  // ---- main thread ----
  std::vector<VideoEvent> TakeEvents();
  // Blocks until an event is waiting or the worker has stopped (runs on virtual time, which
  // must not depend on how fast the worker is).
  void WaitForEvent();
  // The newest decoded frame due at `clock` seconds, or null; the frames before it are dropped
  // (counted in Dropped). The frame stays the caller's until the next Take or Restart. With
  // `wait`, first blocks until every frame due at `clock` is decoded (virtual time).
  const VideoFrame* Take(double clock, bool wait = false);
  // Every frame has been taken and the file has no more.
  bool Finished();
  // Starts again from the first frame (loops, stops).
  void Restart();
  int64_t Dropped() const { return dropped_; }

 private:
  struct Codec;
  void Run();
  void Post(VideoEvent event);
  bool WaitForRoom(bool& restart);

  std::string path_;
  std::unique_ptr<Codec> codec_;  // worker only
  std::vector<VideoFrame> pool_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<int> ready_;  // slots of decoded frames, in time order
  std::vector<int> free_;
  int held_ = -1;  // the slot the main thread holds
  bool ended_ = false;
  bool stop_ = false;
  bool failed_ = false;  // the worker stopped on an error
  uint64_t restarts_ = 0;
  std::vector<VideoEvent> events_;
  int64_t dropped_ = 0;
  std::thread worker_;
};

}  // namespace engine
