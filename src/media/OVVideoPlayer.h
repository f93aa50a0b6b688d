#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"
#include "lua/Callback.h"
#include "media/IVideoPlayer.h"
#include "ui/IEventClear.h"

namespace engine {
class VideoTexturePlayer;
}

namespace Orvo {

// Plays one video file onto the raw image of its own scene object through the video texture
// package (engine::VideoTexturePlayer). It resolves the file (a copy in the writable folder's
// "videos" folder wins over the packaged one), keeps a small status and reports the video's
// length ("length") and each end ("finish") to the script's callback. The package's ready, end
// and error events are all handled on the main thread, through the thread manager's queue of
// main-thread actions. Without a raw image on its object the player stays unusable.
// Main thread only.
class OVVideoPlayer : public engine::Behaviour, public IVideoPlayer, public IEventClear {
 public:
  enum Status { Idle = 0, Loading = 1, Ready = 2, Playing = 3, Paused = 4 };

  void RegisterEvent(Callback<int, std::string> callback);
  void RemoveEvent();
  void PreLoad(const std::string& fileName, bool autoPlay) override;
  void Play(const std::string& fileName) override;
  void SetLoop(bool isLoop) override;
  void Pause() override;
  void Resume() override;
  void Stop() override;
  void Clear() override;

  // Sets up the package once; does nothing without a raw image on this object.
  void Init();
  // "file://" and the writable copy's path when it exists, else "videos/" + fileName.
  static std::string GetVideoPath(const std::string& fileName);

  Callback<int, std::string> forLuaEvent;
  std::string mfileName;
  bool mAutoPlay = false;
  bool hasInit = false;
  engine::Ref<engine::VideoTexturePlayer> videoCtrl;
  int videoLength = -1;
  int videoStatus = Idle;

 protected:
  void Awake() override { Init(); }

 private:
  void OnLoadFinish();
  void OnLoadFinishMainThread();
  void OnPlayFinish();
  void OnVideoError(int errorCode, int extra);
  // Runs `handler` from the main thread's queue if this player lives and has loaded nothing
  // since: the events of a video stopped or replaced meanwhile are dropped.
  void OnMainThread(std::function<void(OVVideoPlayer&)> handler);

  uint64_t loadSerial_ = 0;
};

}  // namespace Orvo
