/*
 * Takes one video at a time through loading, ready, playing and paused, with videoStatus deciding
 * what each request may do. PreLoad starts a load, and Play either reuses the load in hand or
 * replaces it. The video component's events come back through OnMainThread, which queues them
 * together with the current loadSerial_. PreLoad and Stop raise that serial, so an event queued
 * for an earlier load finds a different number and is dropped. Init has to find a raw image first;
 * until then the playback calls return without effect.
 */
#include "media/OVVideoPlayer.h"

#include <filesystem>

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/Paths.h"
#include "engine/object/GameObject.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoTexturePlayer.h"
#include "threads/ThreadManager.h"

namespace Orvo {

std::string OVVideoPlayer::GetVideoPath(const std::string& fileName) {
  const std::string path = Paths::ReplaceAll(
      Paths::Combine(ConfigManager::WriteablePath(), "videos", fileName), "\\", "/");
  // With an error code, exists returns false instead of throwing, so a failed lookup falls back to
  // the packaged path.
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return "file://" + path;
  return "videos/" + fileName;
}

// hasInit is set only at the end, so a call that found no raw image leaves the next PreLoad or
// Play free to try again.
void OVVideoPlayer::Init() {
  if (hasInit) return;
  auto* image = GetGameObject()->GetComponent<engine::RawImage>();
  if (image == nullptr) return;
  engine::VideoTexturePlayer* ctrl = videoCtrl.Get();
  if (ctrl == nullptr) ctrl = GetGameObject()->GetOrAddComponent<engine::VideoTexturePlayer>();
  videoCtrl = ctrl;
  ctrl->SetTargets({image->GetGameObject()});
  ctrl->SetResizeTargets({image->GetGameObject()});
  // The package may outlive this component (it is a component of its own): its handlers hold a
  // handle, not a pointer.
  const engine::Ref<OVVideoPlayer> self(this);
  ctrl->OnReady([self] {
    if (OVVideoPlayer* p = self.Get()) p->OnLoadFinish();
  });
  ctrl->OnEnd([self] {
    if (OVVideoPlayer* p = self.Get()) p->OnMainThread([](OVVideoPlayer& v) { v.OnPlayFinish(); });
  });
  ctrl->OnError([self](int code, int extra) {
    if (OVVideoPlayer* p = self.Get()) {
      p->OnMainThread([code, extra](OVVideoPlayer& v) { v.OnVideoError(code, extra); });
    }
  });
  // Starting is left to OnLoadFinishMainThread, which looks at mAutoPlay once the video is ready.
  ctrl->SetAutoPlay(false);
  ctrl->SetLoop(false);
  ctrl->SetShaderName("Unlit/Unlit_YUV");
  ctrl->SetScaleMode(engine::VideoTexturePlayer::ScaleMode::None);
  hasInit = true;
}

void OVVideoPlayer::RegisterEvent(Callback<int, std::string> callback) {
  forLuaEvent = std::move(callback);
}

void OVVideoPlayer::RemoveEvent() {
  forLuaEvent = {};
}

// Works only from Idle: a second PreLoad during a load is ignored, and replacing a video goes
// through Play or Stop.
void OVVideoPlayer::PreLoad(const std::string& fileName, bool autoPlay) {
  if (videoStatus != Idle) return;
  Init();
  engine::VideoTexturePlayer* ctrl = videoCtrl.Get();
  if (!hasInit || ctrl == nullptr) return;
  mAutoPlay = autoPlay;
  mfileName = fileName;
  // Status and serial change before Load, so an event raised from inside that call already belongs
  // to the new load.
  videoStatus = Loading;
  ++loadSerial_;
  ctrl->Load(GetVideoPath(fileName));
}

void OVVideoPlayer::Play(const std::string& fileName) {
  if (videoStatus == Playing || videoStatus == Paused) return;
  Init();
  engine::VideoTexturePlayer* ctrl = videoCtrl.Get();
  if (!hasInit || ctrl == nullptr) return;
  if (videoStatus != Idle && fileName == mfileName) {
    if (videoStatus == Loading) {
      // The same file is still loading: no second load, the ready handler will start it.
      mAutoPlay = true;
    } else if (videoStatus == Ready) {
      videoStatus = Playing;
      ctrl->Play();
    }
    return;
  }
  if (videoStatus != Idle) {
    // Another file is loading or ready. Going back to Idle is what lets PreLoad pass its own
    // status check.
    ctrl->Unload();
    videoStatus = Idle;
  }
  PreLoad(fileName, true);
}

void OVVideoPlayer::SetLoop(bool isLoop) {
  if (engine::VideoTexturePlayer* ctrl = videoCtrl.Get(); hasInit && ctrl) ctrl->SetLoop(isLoop);
}

void OVVideoPlayer::Pause() {
  engine::VideoTexturePlayer* ctrl = videoCtrl.Get();
  if (!hasInit || ctrl == nullptr) return;
  videoStatus = Paused;
  ctrl->Pause();
}

void OVVideoPlayer::Resume() {
  engine::VideoTexturePlayer* ctrl = videoCtrl.Get();
  if (!hasInit || ctrl == nullptr) return;
  videoStatus = Playing;
  ctrl->Play();
}

void OVVideoPlayer::Stop() {
  engine::VideoTexturePlayer* ctrl = videoCtrl.Get();
  if (!hasInit || ctrl == nullptr) return;
  videoLength = -1;
  videoStatus = Idle;
  // Events already queued for this video carry the old serial and will be skipped.
  ++loadSerial_;
  ctrl->Stop();
  ctrl->Unload();
}

void OVVideoPlayer::Clear() {
  Stop();
  forLuaEvent = {};
}

void OVVideoPlayer::OnMainThread(std::function<void(OVVideoPlayer&)> handler) {
  engine::Ref<OVVideoPlayer> self(this);
  // The serial is captured at queueing time and compared at run time: an event queued at serial 3
  // is dropped if Stop has made it 4 meanwhile.
  ThreadManager::Instance()->AddActionForEngineMainThread(
      [self, serial = loadSerial_, handler = std::move(handler)] {
        OVVideoPlayer* player = self.Get();
        if (player != nullptr && player->loadSerial_ == serial) handler(*player);
      });
}

void OVVideoPlayer::OnLoadFinish() {
  OnMainThread([](OVVideoPlayer& p) { p.OnLoadFinishMainThread(); });
}

void OVVideoPlayer::OnLoadFinishMainThread() {
  videoStatus = Ready;
  Logger::Log("LoadFinish: " + mfileName);
  // The length is known only after loading, and the script hears it before playback starts.
  if (engine::VideoTexturePlayer* ctrl = videoCtrl.Get()) videoLength = ctrl->DurationMs();
  if (forLuaEvent) forLuaEvent(videoLength, std::string("length"));
  if (mAutoPlay) {
    videoStatus = Playing;
    if (engine::VideoTexturePlayer* ctrl = videoCtrl.Get()) ctrl->Play();
  }
}

void OVVideoPlayer::OnPlayFinish() {
  Logger::Log("OnPlayFinish " + mfileName);
  if (forLuaEvent) forLuaEvent(0, std::string("finish"));
  engine::VideoTexturePlayer* ctrl = videoCtrl.Get();
  // A looping video stays loaded and keeps its status, so "finish" can be reported again at its
  // next end. Otherwise Idle lets a later Play load the file afresh.
  if (ctrl != nullptr && !ctrl->Loop()) {
    ctrl->Unload();
    videoStatus = Idle;
  }
}

void OVVideoPlayer::OnVideoError(int /*errorCode*/, int /*extra*/) {
  Logger::Log("OnVideoError " + mfileName);
}

}  // namespace Orvo
