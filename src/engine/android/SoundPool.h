#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/android/PackageQueue.h"
#include "engine/audio/SoundData.h"

namespace engine {

class AudioSystem;

// The phone's pool of short sounds, on the mixer: files are loaded into the pool (a file id
// each) and every playback is a stream (a stream id). At most maxStreams streams play at once;
// one more stops the playing stream of lowest priority (the oldest of equals), or is refused
// when every playing stream outranks it. Ids are never reused, so an id of a released pool
// simply plays nothing. Main thread only.
class SoundPool {
 public:
  // fileId, status (0: loaded).
  using LoadCallback = std::function<void(int fileId, int status)>;

  explicit SoundPool(int maxStreams);
  // Releases the pool: every stream stops, every file is freed.
  ~SoundPool();
  SoundPool(const SoundPool&) = delete;
  SoundPool& operator=(const SoundPool&) = delete;

  // Loads the file (PackageFiles.h) and returns its file id at once; `done` follows in a later
  // frame on the main thread. A file that cannot be read is logged and never reported.
  int Load(const std::string& file, bool persistent, LoadCallback done);
  // Plays a loaded file: volumes 0..1 (right -1 is the same as left), loop 0 once or -1 for
  // ever (a positive count plays once), rate 0.5..2. Returns the stream id, or 0 when the file
  // is not loaded or the stream is refused.
  int Play(int fileId, float left, float right, int priority, int loop, float rate);
  void Stop(int streamId);
  void Pause(int streamId);
  void Resume(int streamId);
  // Pauses every playing stream; AutoResume resumes exactly those.
  void AutoPause();
  void AutoResume();
  void SetLoop(int streamId, int loop);
  void SetPriority(int streamId, int priority);
  void SetRate(int streamId, float rate);
  void SetVolume(int streamId, float left, float right);
  // Frees the file; its playing streams stop. False for an unknown id.
  bool Unload(int fileId);

  int MaxStreams() const { return maxStreams_; }
  // Streams started and not yet ended or stopped.
  int PlayingStreams();
  bool IsLoaded(int fileId) const { return files_.count(fileId) != 0; }

 private:
  struct Stream {
    int fileId;
    int voice;
    int priority;
    int order;
    bool paused;
    bool autoPaused;
  };
  Stream* Find(int streamId);
  void Prune();
  void End(std::map<int, Stream>::iterator it);

  int maxStreams_;
  std::shared_ptr<AudioSystem> system_;
  std::map<int, std::shared_ptr<const SoundData>> files_;
  std::map<int, Stream> streams_;
  PackageQueue queue_;
  int order_ = 0;
};

}  // namespace engine
