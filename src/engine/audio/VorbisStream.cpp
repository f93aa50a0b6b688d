#include "engine/audio/VorbisStream.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include <string>

#include "engine/content/AssetError.h"

namespace engine {

VorbisStream::VorbisStream(std::shared_ptr<const SoundData> data) : data_(std::move(data)) {
  if (!data_ || !data_->Streamed()) throw AssetError("a stream needs Ogg Vorbis data");
  block_.resize(static_cast<size_t>(kBlockFrames) * static_cast<size_t>(data_->channels));
  const auto* bytes = data_->vorbis.data();
  const auto size = static_cast<int>(data_->vorbis.size());
  // A first open tells how much memory the decoder needs; the stream's decoder then lives in an
  // arena of exactly that (plus room), so nothing is allocated later on the mixer thread. The
  // decoder does not survive running out of arena memory, so the arena is never guessed.
  int error = 0;
  stb_vorbis* probe = stb_vorbis_open_memory(bytes, size, &error, nullptr);
  if (probe == nullptr) {
    throw AssetError("damaged Ogg Vorbis stream (error " + std::to_string(error) + ")");
  }
  const stb_vorbis_info info = stb_vorbis_get_info(probe);
  stb_vorbis_close(probe);
  const size_t need = static_cast<size_t>(info.setup_memory_required) +
                      static_cast<size_t>(info.setup_temp_memory_required) +
                      static_cast<size_t>(info.temp_memory_required) + 4096;
  if (need > 64 * 1024 * 1024) throw AssetError("Ogg Vorbis stream needs too much decoder memory");
  arena_.assign(need, 0);
  stb_vorbis_alloc alloc{reinterpret_cast<char*>(arena_.data()), static_cast<int>(need)};
  vorbis_ = stb_vorbis_open_memory(bytes, size, &error, &alloc);
  if (vorbis_ == nullptr) {
    throw AssetError("cannot open the Ogg Vorbis stream (error " + std::to_string(error) + ")");
  }
}

VorbisStream::~VorbisStream() {
  if (vorbis_ != nullptr) stb_vorbis_close(vorbis_);
}

bool VorbisStream::DecodeNext() {
  const int got = stb_vorbis_get_samples_short_interleaved(vorbis_, data_->channels, block_.data(),
                                                           static_cast<int>(block_.size()));
  blockStart_ = decoderAt_;
  blockFrames_ = got > 0 ? got : 0;
  decoderAt_ += blockFrames_;
  return blockFrames_ > 0;
}

bool VorbisStream::Seek(int64_t frame) {
  if (stb_vorbis_seek(vorbis_, static_cast<unsigned>(frame)) == 0) return false;
  decoderAt_ = frame;
  return DecodeNext();
}

const int16_t* VorbisStream::FrameAt(int64_t frame) {
  if (frame < blockStart_ || frame >= blockStart_ + blockFrames_) {
    // The next block follows on when reading forward; anything else is a seek.
    const bool next = frame >= decoderAt_ && frame < decoderAt_ + kBlockFrames;
    if (next ? !DecodeNext() : !Seek(frame)) return nullptr;
    while (frame >= blockStart_ + blockFrames_) {
      if (!DecodeNext()) return nullptr;
    }
    if (frame < blockStart_) return nullptr;
  }
  return &block_[static_cast<size_t>(frame - blockStart_) * static_cast<size_t>(data_->channels)];
}

}  // namespace engine
