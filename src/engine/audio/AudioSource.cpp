/*
 * Turns a source's settings into calls on mixer voices. The main playback takes a voice at its
 * first Play and keeps it, even while stopped, until ReleaseResources. Each one-shot has a voice
 * of its own, given back by Stop, by ReleaseResources or by the pruning at the start of a later
 * PlayOneShot. Setters store their value and forward it if a voice exists; volume and mute reach
 * running one-shots too, pitch and loop only the main playback.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/console/Console.h"

namespace engine {
namespace {

// A value that is not finite becomes low, so a NaN volume means silence; std::clamp alone would
// let NaN through.
float Clamp(float value, float low, float high) {
  return std::isfinite(value) ? std::clamp(value, low, high) : low;
}

}  // namespace

// Fetches the audio system at first use and holds on to it, so the voices are later released on
// the mixer they came from.
AudioMixer& AudioSource::Mixer() {
  if (!system_) system_ = AudioSystem::Current();
  return system_->Mixer();
}

// A failed Acquire leaves voice_ at -1, so the next Play tries again.
int AudioSource::MainVoice() {
  if (voice_ < 0) voice_ = Mixer().Acquire();
  return voice_;
}

void AudioSource::SetClip(AudioClip* clip) {
  // Assigning the same clip again does not interrupt it. One-shots keep playing through a change
  // of clip.
  if (clip == clip_.Get()) return;
  // A new clip stops the playback of the old one.
  if (voice_ >= 0) Mixer().Stop(voice_);
  clip_ = AssetRef<AudioClip>(clip);
  pendingTime_ = 0;
}

void AudioSource::ApplyGain() {
  // Without a system no voice has been taken yet; the stored volume is used when playback starts.
  if (!system_) return;
  const float gain = mute_ ? 0.0f : volume_;
  if (voice_ >= 0) Mixer().SetGain(voice_, gain, gain);
  // Each shot keeps its own scale so later volume changes stay relative: volume 0.5 with scale 0.5
  // gives 0.25.
  for (const OneShot& shot : oneShots_)
    Mixer().SetGain(shot.voice, gain * shot.scale, gain * shot.scale);
}

void AudioSource::SetVolume(float volume) {
  volume_ = Clamp(volume, 0, 1);
  ApplyGain();
}

void AudioSource::SetPitch(float pitch) {
  pitch_ = Clamp(pitch, 0, 16);
  if (voice_ >= 0) Mixer().SetPitch(voice_, pitch_);
}

void AudioSource::SetLoop(bool loop) {
  loop_ = loop;
  if (voice_ >= 0) Mixer().SetLoop(voice_, loop);
}

void AudioSource::SetMute(bool mute) {
  mute_ = mute;
  ApplyGain();
}

void AudioSource::Play() {
  AudioClip* clip = clip_.Get();
  if (clip == nullptr) return;
  const int voice = MainVoice();
  if (voice < 0) {
    Console::LogError("Audio: every voice is in use; " + clip->Name() + " is not played");
    return;
  }
  VoiceStart start;
  start.gainLeft = start.gainRight = mute_ ? 0.0f : volume_;
  start.pitch = pitch_;
  start.loop = loop_;
  // A start time set while stopped is used once: 1.5 s at 44100 Hz starts at frame 66150, and the
  // next Play begins at 0.
  start.startFrame = pendingTime_ * clip->Frequency();
  pendingTime_ = 0;
  Mixer().Start(voice, clip->Sound(), start);
}

void AudioSource::Stop() {
  if (voice_ >= 0) Mixer().Stop(voice_);
  // One-shot voices go back to the mixer, while the main voice is only stopped and stays reserved.
  for (const OneShot& shot : oneShots_)
    Mixer().Release(shot.voice);
  oneShots_.clear();
  pendingTime_ = 0;
}

void AudioSource::Pause() {
  if (voice_ >= 0 && Mixer().IsActive(voice_)) Mixer().SetPaused(voice_, true);
  for (const OneShot& shot : oneShots_)
    Mixer().SetPaused(shot.voice, true);
}

void AudioSource::UnPause() {
  if (voice_ >= 0 && Mixer().IsActive(voice_)) Mixer().SetPaused(voice_, false);
  for (const OneShot& shot : oneShots_)
    Mixer().SetPaused(shot.voice, false);
}

void AudioSource::PruneOneShots() {
  std::erase_if(oneShots_, [this](const OneShot& shot) {
    // A paused one-shot still counts as active, so it is kept and can be resumed.
    if (Mixer().IsActive(shot.voice)) return false;
    Mixer().Release(shot.voice);
    return true;
  });
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale) {
  if (clip == nullptr) return;
  // Ended one-shots hold their voices until this point; pruning first lets the new one reuse them.
  PruneOneShots();
  const int voice = Mixer().Acquire();
  if (voice < 0) {
    Console::LogError("Audio: every voice is in use; " + clip->Name() + " is not played");
    return;
  }
  const float scale = Clamp(volumeScale, 0, 1);
  VoiceStart start;
  start.gainLeft = start.gainRight = (mute_ ? 0.0f : volume_) * scale;
  // Loop stays at its default of false, so the voice ends by itself and can be pruned.
  start.pitch = pitch_;
  Mixer().Start(voice, clip->Sound(), start);
  oneShots_.push_back(OneShot{voice, scale});
}

bool AudioSource::IsPlaying() const {
  if (voice_ < 0 || !system_) return false;
  return system_->Mixer().IsActive(voice_) && !system_->Mixer().IsPaused(voice_);
}

double AudioSource::Time() const {
  const AudioClip* clip = clip_.Get();
  if (clip == nullptr) return 0;
  // With nothing active this is the time the next Play will start from, which is 0 unless SetTime
  // changed it.
  if (voice_ < 0 || !system_ || !system_->Mixer().IsActive(voice_)) return pendingTime_;
  return system_->Mixer().Position(voice_) / clip->Frequency();
}

void AudioSource::SetTime(double seconds) {
  const AudioClip* clip = clip_.Get();
  if (clip == nullptr || !std::isfinite(seconds)) return;
  seconds = std::clamp(seconds, 0.0, clip->Length());
  // A paused voice is active as well, so it is moved directly and stays paused.
  if (voice_ >= 0 && Mixer().IsActive(voice_)) {
    Mixer().Seek(voice_, seconds * clip->Frequency());
  } else {
    pendingTime_ = seconds;
  }
}

void AudioSource::DescribeFields(Fields<AudioSource>& fields) {
  fields.Add("clip", &AudioSource::Clip, &AudioSource::SetClip)
      .Add("volume", &AudioSource::Volume, &AudioSource::SetVolume)
      .Add("pitch", &AudioSource::Pitch, &AudioSource::SetPitch)
      .Add("loop", &AudioSource::Loop, &AudioSource::SetLoop)
      .Add("mute", &AudioSource::Mute, &AudioSource::SetMute)
      .Add("playOnAwake", &AudioSource::PlayOnAwake, &AudioSource::SetPlayOnAwake);
}

void AudioSource::Awake() {
  if (playOnAwake_) Play();
}

void AudioSource::ReleaseResources() {
  // Uses system_ directly, so a source that never played does not fetch the audio system just to
  // let go of it. Resetting the voice and the list below makes a second call harmless.
  if (system_) {
    if (voice_ >= 0) system_->Mixer().Release(voice_);
    for (const OneShot& shot : oneShots_)
      system_->Mixer().Release(shot.voice);
  }
  voice_ = -1;
  oneShots_.clear();
}

float AudioListener::Volume() {
  return AudioSystem::Current()->Mixer().MasterGain();
}

void AudioListener::SetVolume(float volume) {
  AudioSystem::Current()->Mixer().SetMasterGain(Clamp(volume, 0, 1));
}

bool AudioListener::Pause() {
  return AudioSystem::Current()->Mixer().MasterPaused();
}

void AudioListener::SetPause(bool paused) {
  AudioSystem::Current()->Mixer().SetMasterPaused(paused);
}

}  // namespace engine
