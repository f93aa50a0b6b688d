/*
 * Keeps a table of long tracks by music id and drives one mixer voice for each. Load reserves the
 * voice, which stays with the track until it is released, so each Play starts on a voice already
 * held. Calls look the id up first and do nothing, or answer 0 or false, when it is absent. Volume
 * and looping are stored in the Track for the next Play and, while the track is active, also go to
 * the mixer at once; a seek goes to one or the other.
 */
#include "engine/android/MusicPlayers.h"

#include <algorithm>
#include <cmath>

#include "engine/android/PackageFiles.h"
#include "engine/audio/AudioSystem.h"
#include "engine/console/Console.h"

namespace engine {
namespace {

// std::clamp would let NaN through, so a value that is not finite becomes silence; 1.7 becomes 1.
float Unit(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

MusicPlayers::MusicPlayers() : system_(AudioSystem::Current()) {}

MusicPlayers::~MusicPlayers() {
  for (auto& [id, track] : tracks_)
    system_->Mixer().Release(track.voice);
}

int MusicPlayers::Load(const std::string& file, bool persistent, bool /*async*/,
                       LoadedCallback loaded, bool playInBackground) {
  // The id is used up even when loading fails. No Track is stored then, so later calls treat it as
  // unknown.
  const int id = ++nextId_;
  std::shared_ptr<const SoundData> data;
  try {
    data = LoadPackageSound(PackageFilePath(file, persistent), true);
  } catch (const std::exception& e) {
    Console::LogError(std::string("MusicPlayer: ") + e.what());
    return id;
  }
  // Taken only after the file was read, so an unreadable file costs no voice.
  const int voice = system_->Mixer().Acquire();
  if (voice < 0) {
    Console::LogError("MusicPlayer: every voice is in use; " + file + " is not loaded");
    return id;
  }
  Track& track = tracks_[id];
  track.data = std::move(data);
  track.voice = voice;
  track.background = playInBackground;
  if (loaded) queue_.Post([loaded = std::move(loaded), id] { loaded(id); });
  return id;
}

MusicPlayers::Track* MusicPlayers::Find(int musicId) {
  const auto it = tracks_.find(musicId);
  return it == tracks_.end() ? nullptr : &it->second;
}

// The voice is held from Load on, so having one does not mean playing: the track must have been
// started and its voice still be active.
bool MusicPlayers::Active(const Track& track) const {
  return track.started && system_->Mixer().IsActive(track.voice);
}

void MusicPlayers::SetPaused(Track& track, bool paused) {
  track.paused = paused;
  if (Active(track)) system_->Mixer().SetPaused(track.voice, paused);
}

void MusicPlayers::Play(int musicId) {
  Track* t = Find(musicId);
  if (t == nullptr) return;
  // An explicit Play cancels both automatic pauses, so a later ResumeAll or return to the
  // foreground leaves this track alone.
  t->allPaused = t->appPaused = false;
  if (Active(*t)) {
    SetPaused(*t, false);
    return;
  }
  VoiceStart start;
  start.gainLeft = t->left;
  start.gainRight = t->right;
  start.loop = t->looping;
  start.startFrame = t->seekFrame;
  // The stored position serves one start. A track that ends begins at frame 0 next time, unless
  // SeekTo is called in between.
  t->seekFrame = 0;
  t->paused = false;
  system_->Mixer().Start(t->voice, t->data, start);
  t->started = true;
}

void MusicPlayers::Pause(int musicId) {
  if (Track* t = Find(musicId)) SetPaused(*t, true);
}

void MusicPlayers::SeekTo(int musicId, int msec) {
  Track* t = Find(musicId);
  if (t == nullptr) return;
  // Computed in double and held within the track: 1500 ms at a rate of 44100 is frame 66150, and a
  // negative time is frame 0.
  const double frame = std::clamp(static_cast<double>(msec) / 1000.0 * t->data->rate, 0.0,
                                  static_cast<double>(t->data->frames));
  if (Active(*t)) {
    system_->Mixer().Seek(t->voice, frame);
  } else {
    t->seekFrame = frame;
  }
}

void MusicPlayers::SetLooping(int musicId, bool looping) {
  Track* t = Find(musicId);
  if (t == nullptr) return;
  t->looping = looping;
  if (Active(*t)) system_->Mixer().SetLoop(t->voice, looping);
}

void MusicPlayers::SetPlayInBackground(int musicId, bool play) {
  if (Track* t = Find(musicId)) t->background = play;
}

void MusicPlayers::SetVolume(int musicId, float left, float right) {
  Track* t = Find(musicId);
  if (t == nullptr) return;
  t->left = Unit(left);
  t->right = right < 0 ? t->left : Unit(right);
  if (Active(*t)) system_->Mixer().SetGain(t->voice, t->left, t->right);
}

bool MusicPlayers::IsPlaying(int musicId) {
  const Track* t = Find(musicId);
  return t != nullptr && Active(*t);
}

bool MusicPlayers::IsLooping(int musicId) {
  const Track* t = Find(musicId);
  return t != nullptr && t->looping;
}

int MusicPlayers::CurrentPosition(int musicId) {
  const Track* t = Find(musicId);
  if (t == nullptr) return 0;
  // A track that is not active answers with the position its next Play would start from.
  const double frame = Active(*t) ? system_->Mixer().Position(t->voice) : t->seekFrame;
  return static_cast<int>(frame * 1000.0 / t->data->rate);
}

int MusicPlayers::Duration(int musicId) {
  const Track* t = Find(musicId);
  return t == nullptr ? 0 : static_cast<int>(t->data->Length() * 1000.0);
}

void MusicPlayers::PauseAll() {
  for (auto& [id, t] : tracks_) {
    // Tracks already paused are not marked, so ResumeAll does not restart what Pause stopped.
    if (!Active(t) || t.paused) continue;
    SetPaused(t, true);
    t.allPaused = true;
  }
}

void MusicPlayers::ResumeAll() {
  for (auto& [id, t] : tracks_) {
    if (!t.allPaused) continue;
    t.allPaused = false;
    SetPaused(t, false);
  }
}

void MusicPlayers::Release(int musicId) {
  const auto it = tracks_.find(musicId);
  if (it == tracks_.end()) return;
  system_->Mixer().Release(it->second.voice);
  tracks_.erase(it);
}

void MusicPlayers::ApplicationPaused(bool paused) {
  for (auto& [id, t] : tracks_) {
    if (paused) {
      // A track that PauseAll paused is skipped too, so coming back to the foreground does not
      // resume it.
      if (t.background || !Active(t) || t.paused) continue;
      SetPaused(t, true);
      t.appPaused = true;
    } else if (t.appPaused) {
      t.appPaused = false;
      SetPaused(t, false);
    }
  }
}

}  // namespace engine
