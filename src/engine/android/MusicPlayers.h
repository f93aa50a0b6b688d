#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/android/PackageQueue.h"
#include "engine/audio/SoundData.h"

namespace engine {

class AudioSystem;

// The phone's media players for long tracks, on the mixer: each loaded track is a player with a
// music id, streamed from its compressed file while it plays. A paused track still counts as
// playing (it is loaded and active); a track that played to its end does not. Ids the package
// does not hold (never loaded, or released) are refused: they answer false or 0 and every
// other call on them does nothing. Main thread only.
class MusicPlayers {
 public:
  using LoadedCallback = std::function<void(int musicId)>;

  MusicPlayers();
  // Releases every track.
  ~MusicPlayers();
  MusicPlayers(const MusicPlayers&) = delete;
  MusicPlayers& operator=(const MusicPlayers&) = delete;

  // Loads the track (PackageFiles.h) and returns its music id at once; `loaded` follows in a
  // later frame on the main thread (whether or not `async` is set: a load never completes
  // inside the call). A file that cannot be read is logged and never reported ready.
  int Load(const std::string& file, bool persistent, bool async, LoadedCallback loaded,
           bool playInBackground);
  // Starts, or resumes where it was paused; a track that ended starts again from the start.
  void Play(int musicId);
  void Pause(int musicId);
  void SeekTo(int musicId, int msec);
  void SetLooping(int musicId, bool looping);
  void SetPlayInBackground(int musicId, bool play);
  // Volumes 0..1; right -1 is the same as left.
  void SetVolume(int musicId, float left, float right);
  bool IsPlaying(int musicId);
  bool IsLooping(int musicId);
  int CurrentPosition(int musicId);
  int Duration(int musicId);
  // Pauses every playing track; ResumeAll resumes exactly those.
  void PauseAll();
  void ResumeAll();
  void Release(int musicId);
  // The application went to the background (true) or came back (false): tracks that may not
  // play in the background pause, and those it paused resume.
  void ApplicationPaused(bool paused);

  bool Holds(int musicId) const { return tracks_.count(musicId) != 0; }

 private:
  struct Track {
    std::shared_ptr<const SoundData> data;
    int voice = -1;
    bool started = false;  // Play was called and the track did not end since
    bool paused = false;
    bool looping = false;
    bool background = false;
    bool allPaused = false;  // paused by PauseAll
    bool appPaused = false;  // paused by ApplicationPaused
    float left = 1, right = 1;
    double seekFrame = 0;  // where Play starts a track that is not in the mixer
  };
  Track* Find(int musicId);
  bool Active(const Track& track) const;
  void SetPaused(Track& track, bool paused);

  std::shared_ptr<AudioSystem> system_;
  std::map<int, Track> tracks_;
  PackageQueue queue_;
  int nextId_ = 0;
};

}  // namespace engine
