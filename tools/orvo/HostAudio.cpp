/*
 * Turns the audio options into one output: a capture file wins over --audio, and without either
 * the headless flag decides between device and null.
 */
#include "orvo/HostAudio.h"

#include "engine/audio/AudioSystem.h"

namespace orvo::host {

void StartAudio(const HostOptions& options) {
  engine::AudioSettings settings;
  if (!options.audioCapture.empty()) {
    settings.output = engine::AudioSettings::Output::Capture;
    settings.capturePath = options.audioCapture;
  } else if (options.audio == "device" || (options.audio.empty() && !options.headless)) {
    settings.output = engine::AudioSettings::Output::Device;
  } else {
    settings.output = engine::AudioSettings::Output::Null;
  }
  engine::AudioSystem::Install(settings);
}

}  // namespace orvo::host
