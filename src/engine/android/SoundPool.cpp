/*
 * Plays short, fully decoded sounds on mixer voices, with files and streams in two tables linked
 * by the file id. A voice belongs to a stream only from Play until End, which both releases the
 * voice and erases the entry. Streams that finish by themselves stay in the table until Prune
 * removes them, so the code that counts streams or picks one to replace prunes first.
 */
#include "engine/android/SoundPool.h"

#include <algorithm>
#include <cmath>

#include "engine/android/PackageFiles.h"
#include "engine/audio/AudioSystem.h"
#include "engine/console/Console.h"

namespace engine {
namespace {

// Ids of files and streams, never reused within the process.
int NextId() {
  // Shared by every pool and by both kinds of id, so a file id never equals a stream id. Counting
  // starts at 1, which leaves 0 free to mean that Play failed.
  static int next = 0;
  return ++next;
}

float Unit(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// A rate that is not finite falls back to normal speed; 3 becomes 2 and 0.1 becomes 0.5.
float Rate(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.5f, 2.0f) : 1.0f;
}

}  // namespace

// The minimum of 1 also guarantees that Play has a stream to choose from when the pool is full.
SoundPool::SoundPool(int maxStreams)
    : maxStreams_(std::max(1, maxStreams)), system_(AudioSystem::Current()) {}

SoundPool::~SoundPool() {
  for (auto& [id, stream] : streams_)
    system_->Mixer().Release(stream.voice);
}

int SoundPool::Load(const std::string& file, bool persistent, LoadCallback done) {
  const int id = NextId();
  const std::string path = PackageFilePath(file, persistent);
  try {
    // The right side is evaluated before files_[id] creates its entry, so a load that throws
    // leaves no empty entry that IsLoaded would report.
    files_[id] = LoadPackageSound(path, false);
  } catch (const std::exception& e) {
    Console::LogError(std::string("SoundPool: ") + e.what());
    return id;
  }
  if (done) queue_.Post([done = std::move(done), id] { done(id, 0); });
  return id;
}

void SoundPool::End(std::map<int, Stream>::iterator it) {
  system_->Mixer().Release(it->second.voice);
  streams_.erase(it);
}

void SoundPool::Prune() {
  for (auto it = streams_.begin(); it != streams_.end();) {
    // End erases the entry and invalidates its iterator, so the successor is taken beforehand.
    auto next = std::next(it);
    if (!system_->Mixer().IsActive(it->second.voice)) End(it);
    it = next;
  }
}

int SoundPool::PlayingStreams() {
  Prune();
  return static_cast<int>(streams_.size());
}

int SoundPool::Play(int fileId, float left, float right, int priority, int loop, float rate) {
  const auto file = files_.find(fileId);
  if (file == files_.end()) return 0;
  Prune();
  if (static_cast<int>(streams_.size()) >= maxStreams_) {
    // Picks the lowest priority and, among equals, the smallest order, which is the oldest. With
    // two streams of priority 1 in a full pool of 2, a new sound of priority 1 replaces the older
    // one, while a new sound of priority 0 is refused.
    const auto lowest = std::min_element(streams_.begin(), streams_.end(), [](auto& a, auto& b) {
      return a.second.priority != b.second.priority ? a.second.priority < b.second.priority
                                                    : a.second.order < b.second.order;
    });
    if (lowest->second.priority > priority) return 0;
    End(lowest);
  }
  // Comes after End, so the voice just given up can be acquired again.
  const int voice = system_->Mixer().Acquire();
  if (voice < 0) return 0;
  VoiceStart start;
  start.gainLeft = Unit(left);
  start.gainRight = right < 0 ? start.gainLeft : Unit(right);
  start.pitch = Rate(rate);
  start.loop = loop == -1;
  system_->Mixer().Start(voice, file->second, start);
  const int id = NextId();
  streams_[id] = Stream{fileId, voice, priority, ++order_, false, false};
  return id;
}

SoundPool::Stream* SoundPool::Find(int streamId) {
  const auto it = streams_.find(streamId);
  return it == streams_.end() ? nullptr : &it->second;
}

void SoundPool::Stop(int streamId) {
  if (const auto it = streams_.find(streamId); it != streams_.end()) End(it);
}

void SoundPool::Pause(int streamId) {
  if (Stream* s = Find(streamId)) {
    system_->Mixer().SetPaused(s->voice, true);
    s->paused = true;
  }
}

void SoundPool::Resume(int streamId) {
  if (Stream* s = Find(streamId)) {
    system_->Mixer().SetPaused(s->voice, false);
    // Clearing autoPaused as well takes the stream out of the set that the next AutoResume acts
    // on.
    s->paused = s->autoPaused = false;
  }
}

void SoundPool::AutoPause() {
  Prune();
  for (auto& [id, s] : streams_) {
    // A stream paused by hand is not marked, so AutoResume leaves it paused.
    if (s.paused) continue;
    system_->Mixer().SetPaused(s.voice, true);
    s.paused = s.autoPaused = true;
  }
}

void SoundPool::AutoResume() {
  for (auto& [id, s] : streams_) {
    if (!s.autoPaused) continue;
    system_->Mixer().SetPaused(s.voice, false);
    s.paused = s.autoPaused = false;
  }
}

void SoundPool::SetLoop(int streamId, int loop) {
  if (Stream* s = Find(streamId)) system_->Mixer().SetLoop(s->voice, loop == -1);
}

void SoundPool::SetPriority(int streamId, int priority) {
  if (Stream* s = Find(streamId)) s->priority = priority;
}

void SoundPool::SetRate(int streamId, float rate) {
  if (Stream* s = Find(streamId)) system_->Mixer().SetPitch(s->voice, Rate(rate));
}

void SoundPool::SetVolume(int streamId, float left, float right) {
  if (Stream* s = Find(streamId)) {
    // A negative right volume copies the left one after clamping: (1.5, -1) gives 1 on both sides.
    const float l = Unit(left);
    system_->Mixer().SetGain(s->voice, l, right < 0 ? l : Unit(right));
  }
}

bool SoundPool::Unload(int fileId) {
  if (files_.erase(fileId) == 0) return false;
  for (auto it = streams_.begin(); it != streams_.end();) {
    auto next = std::next(it);
    if (it->second.fileId == fileId) End(it);
    it = next;
  }
  return true;
}

}  // namespace engine
