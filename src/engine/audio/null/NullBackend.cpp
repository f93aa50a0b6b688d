/*
 * Runs the mixer on a RenderThread whose output callback drops each block; without a thread,
 * AdvanceTo and Drain do nothing.
 */
#include "engine/audio/null/NullBackend.h"

namespace engine {

void NullBackend::Start(AudioMixer& mixer) {
  thread_ = std::make_unique<RenderThread>(mixer, pace_, blockFrames_, [](const float*, int) {});
}

void NullBackend::AdvanceTo(int64_t frame) {
  if (thread_) thread_->AdvanceTo(frame);
}

void NullBackend::Drain() {
  if (thread_) thread_->Drain();
}

}  // namespace engine
