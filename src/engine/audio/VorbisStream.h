#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/SoundData.h"

struct stb_vorbis;

namespace engine {

// Decodes a streamed sound a block at a time. Made on the main thread (which allocates every
// buffer the decoder will use); read on the mixer thread, which then never allocates. One
// stream serves one voice.
class VorbisStream {
 public:
  static constexpr int kBlockFrames = 1024;

  // Throws AssetError when the data cannot be opened. `data` must be streamed.
  explicit VorbisStream(std::shared_ptr<const SoundData> data);
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  int Channels() const { return data_->channels; }
  int64_t Frames() const { return data_->frames; }

  // The samples of frame `frame` (0 <= frame < Frames()), decoding or seeking as needed:
  // Channels() values. Reading forward is cheap; a jump backwards seeks. Returns null when the
  // stream cannot produce the frame (damaged data). Mixer thread.
  const int16_t* FrameAt(int64_t frame);

  // Bytes this stream holds (its decoder and block buffer), not counting the shared data.
  size_t MemoryBytes() const { return arena_.size() + block_.size() * sizeof(int16_t); }

 private:
  bool Seek(int64_t frame);
  bool DecodeNext();

  std::shared_ptr<const SoundData> data_;
  std::vector<uint8_t> arena_;  // every allocation of the decoder
  std::vector<int16_t> block_;  // kBlockFrames decoded frames
  stb_vorbis* vorbis_ = nullptr;
  int64_t blockStart_ = 0;  // frame index of block_[0]
  int blockFrames_ = 0;
  int64_t decoderAt_ = 0;  // the frame the decoder produces next
};

}  // namespace engine
