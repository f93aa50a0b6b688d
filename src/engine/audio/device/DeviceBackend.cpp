/*
 * Plays the mix through SDL, whose audio thread calls Pull whenever the card needs another block.
 * Start opens the device and Stop undoes whatever part of Start succeeded, so it also serves the
 * failure path and may be called repeatedly. The mixer must outlive the open device, which holds a
 * plain pointer to it.
 */
#include "engine/audio/device/DeviceBackend.h"

#include <SDL.h>

#include <stdexcept>
#include <string>

#include "engine/audio/AudioMixer.h"

namespace engine {
namespace {

void Pull(void* user, Uint8* stream, int bytes) {
  // A stereo float frame is 8 bytes, so a 3840-byte request renders 480 frames.
  static_cast<AudioMixer*>(user)->Render(reinterpret_cast<float*>(stream),
                                         bytes / static_cast<int>(2 * sizeof(float)));
}

}  // namespace

DeviceBackend::~DeviceBackend() {
  Stop();
}

void DeviceBackend::Start(AudioMixer& mixer) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    throw std::runtime_error(std::string("no audio output: ") + SDL_GetError());
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = mixer.SampleRate();
  want.format = AUDIO_F32SYS;
  want.channels = 2;
  want.samples = static_cast<Uint16>(blockFrames_);
  want.callback = &Pull;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the card takes, so the mixer keeps its format.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    // Copied before Stop, whose SDL calls may replace the error text.
    const std::string why = SDL_GetError();
    Stop();
    throw std::runtime_error("no audio device: " + why);
  }
  // SDL opens devices paused; callbacks start here.
  SDL_PauseAudioDevice(device_, 0);
}

void DeviceBackend::Stop() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for the callback to return
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

bool DeviceBackend::Healthy() const {
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED;
}

}  // namespace engine
