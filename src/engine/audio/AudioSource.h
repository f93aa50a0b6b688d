#pragma once
#include <memory>
#include <vector>

#include "engine/content/Asset.h"
#include "engine/content/AudioClip.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Fields.h"

namespace engine {

class AudioMixer;
class AudioSystem;

// Plays an audio clip through the Player's mixer: one main playback (Play, Stop, Pause,
// UnPause, loop, time) and any number of one-shots beside it (PlayOneShot), which Stop and
// Pause reach too. Holds its clip loaded while assigned. Main thread only.
class AudioSource final : public Behaviour {
 public:
  AudioClip* Clip() const { return clip_.Get(); }
  void SetClip(AudioClip* clip);

  float Volume() const { return volume_; }
  void SetVolume(float volume);  // clamped to 0..1
  float Pitch() const { return pitch_; }
  void SetPitch(float pitch);  // clamped to 0..16
  bool Loop() const { return loop_; }
  void SetLoop(bool loop);
  bool Mute() const { return mute_; }
  void SetMute(bool mute);
  bool PlayOnAwake() const { return playOnAwake_; }
  void SetPlayOnAwake(bool play) { playOnAwake_ = play; }

  // Plays the clip from the start (or from the time set while stopped); nothing without a clip.
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  // Plays `clip` once beside the main playback, at volume × volumeScale.
  void PlayOneShot(AudioClip* clip, float volumeScale = 1.0f);
  // The main playback is running (not paused, not ended).
  bool IsPlaying() const;
  // Play position of the main playback in seconds.
  double Time() const;
  void SetTime(double seconds);

  // Authored fields: "clip" (an asset reference), "volume", "pitch", "loop", "mute",
  // "playOnAwake".
  static void DescribeFields(Fields<AudioSource>& fields);

 protected:
  void Awake() override;
  void ReleaseResources() override;

 private:
  AudioMixer& Mixer();
  int MainVoice();
  void PruneOneShots();
  void ApplyGain();

  std::shared_ptr<AudioSystem> system_;
  AssetRef<AudioClip> clip_;
  float volume_ = 1;
  float pitch_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = false;
  int voice_ = -1;
  double pendingTime_ = 0;
  struct OneShot {
    int voice;
    float scale;
  };
  std::vector<OneShot> oneShots_;
};

// The listener of the Player's mixer: a gain on everything heard and a pause of everything.
class AudioListener {
 public:
  static float Volume();
  static void SetVolume(float volume);  // clamped to 0..1
  static bool Pause();
  static void SetPause(bool paused);
};

}  // namespace engine
