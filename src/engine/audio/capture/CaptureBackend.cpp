/*
 * Records the mix by letting a RenderThread call Write for each block, which converts floats to
 * 16-bit samples and appends them to the file. Start first writes a header for zero frames to hold
 * its place, and Stop joins the thread before FinishFile overwrites that header with the real
 * sizes. That join is why framesWritten_ needs no lock.
 */
#include "engine/audio/capture/CaptureBackend.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "engine/audio/AudioMixer.h"

namespace engine {
namespace {

void PutLe(uint8_t* p, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The 44-byte header of a 16-bit stereo PCM file holding `frames` frames.
void WaveHeader(uint8_t* h, int rate, int64_t frames) {
  // A stereo 16-bit frame is 4 bytes, so 480 frames give 1920 data bytes and a RIFF size of 1956.
  // The cap keeps 36 + data within 32 bits.
  const auto data = static_cast<uint32_t>(std::min<int64_t>(frames * 4, UINT32_MAX - 36));
  std::memcpy(h, "RIFF", 4);
  PutLe(h + 4, 36 + data, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  PutLe(h + 16, 16, 4);
  PutLe(h + 20, 1, 2);  // PCM
  PutLe(h + 22, 2, 2);  // channels
  PutLe(h + 24, static_cast<uint32_t>(rate), 4);
  PutLe(h + 28, static_cast<uint32_t>(rate) * 4, 4);
  PutLe(h + 32, 4, 2);
  PutLe(h + 34, 16, 2);
  std::memcpy(h + 36, "data", 4);
  PutLe(h + 40, data, 4);
}

}  // namespace

CaptureBackend::CaptureBackend(std::string path, int blockFrames)
    : path_(std::move(path)),
      blockFrames_(blockFrames),
      pcm_(static_cast<size_t>(blockFrames) * 2) {
  // Opening here makes a bad path fail before any thread exists; AudioSystem catches the exception
  // and falls back to the null output.
  file_ = std::fopen(path_.c_str(), "wb");
  if (file_ == nullptr) {
    throw std::runtime_error("cannot write the audio capture " + path_ + ": " +
                             std::strerror(errno));
  }
}

CaptureBackend::~CaptureBackend() {
  Stop();
}

void CaptureBackend::Start(AudioMixer& mixer) {
  sampleRate_ = mixer.SampleRate();
  uint8_t header[44];
  WaveHeader(header, sampleRate_, 0);
  std::fwrite(header, 1, sizeof header, file_);
  thread_ = std::make_unique<RenderThread>(
      mixer, RenderThread::Pace::GameTime, blockFrames_,
      [this](const float* samples, int frames) { Write(samples, frames); });
}

void CaptureBackend::Write(const float* samples, int frames) {
  for (int i = 0; i < frames * 2; ++i) {
    // Clamped before scaling because the mix may exceed full scale: 1.5 would become about 49150,
    // which does not fit in 16 bits.
    const float x = std::clamp(samples[i], -1.0f, 1.0f);
    pcm_[static_cast<size_t>(i)] = static_cast<int16_t>(std::lrint(x * 32767.0f));
  }
  std::fwrite(pcm_.data(), sizeof(int16_t), static_cast<size_t>(frames) * 2, file_);
  framesWritten_ += frames;
}

void CaptureBackend::AdvanceTo(int64_t frame) {
  if (thread_) thread_->AdvanceTo(frame);
}

void CaptureBackend::Drain() {
  if (thread_) thread_->Drain();
  // Flushed after the wait, so the drained blocks leave the stdio buffer. The header still says
  // zero frames until Stop.
  if (file_ != nullptr) std::fflush(file_);
}

void CaptureBackend::FinishFile() {
  if (file_ == nullptr) return;
  uint8_t header[44];
  WaveHeader(header, sampleRate_, framesWritten_);
  std::fseek(file_, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, file_);
  std::fclose(file_);
  file_ = nullptr;
}

void CaptureBackend::Stop() {
  thread_.reset();  // renders what game time reached, then joins
  FinishFile();
}

}  // namespace engine
