/*
 * Drives one VideoDecoder from the frame step: it turns the Ready event into three textures and a
 * sound, then uploads the newest picture due on each Update. clock_ decides which picture is due
 * and where the audio starts. Handlers may call back into the player and unload the video, so
 * decoder_ is tested again after the events, and the end handler runs last.
 */
#include "engine/video/VideoTexturePlayer.h"

#include "engine/audio/AudioSystem.h"
#include "engine/object/GameObject.h"
#include "engine/object/RectTransform.h"
#include "engine/player/Application.h"
#include "engine/player/Clock.h"
#include "engine/player/Player.h"
#include "engine/player/Time.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoDecoder.h"

namespace engine {

std::string VideoTexturePlayer::PathOf(const std::string& address) {
  constexpr std::string_view kFile = "file://";
  if (address.starts_with(kFile)) return address.substr(kFile.size());
  const std::string& root = Application::StreamingAssetsPath();
  return root.empty() ? address : root + "/" + address;
}

// Defined here because destroying decoder_ needs the complete VideoDecoder type, which the header
// only declares.
VideoTexturePlayer::VideoTexturePlayer() = default;
VideoTexturePlayer::~VideoTexturePlayer() = default;

void VideoTexturePlayer::SetTargets(std::vector<GameObject*> targets) {
  targets_.assign(targets.begin(), targets.end());
}

void VideoTexturePlayer::SetResizeTargets(std::vector<GameObject*> targets) {
  resizeTargets_.assign(targets.begin(), targets.end());
}

int64_t VideoTexturePlayer::DroppedFrames() const {
  return decoder_ ? decoder_->Dropped() : 0;
}

void VideoTexturePlayer::Load(const std::string& address) {
  Unload();
  decoder_ = std::make_unique<VideoDecoder>(PathOf(address));
}

void VideoTexturePlayer::Unload() {
  StopAudio();
  decoder_.reset();
  audio_.reset();
  ready_ = playing_ = false;
  durationMs_ = 0;
  clock_ = 0;
  lastShown_ = -1;
}

void VideoTexturePlayer::Play() {
  if (!ready_ || playing_) return;
  playing_ = true;
  StartAudio();
}

void VideoTexturePlayer::Pause() {
  if (!playing_) return;
  playing_ = false;
  // The voice is kept, so that StartAudio can resume it in place.
  if (voice_ >= 0) system_->Mixer().SetPaused(voice_, true);
}

void VideoTexturePlayer::Stop() {
  playing_ = false;
  StopAudio();
  clock_ = 0;
  lastShown_ = -1;
  if (decoder_) decoder_->Restart();
}

void VideoTexturePlayer::StartAudio() {
  if (!audio_) return;
  if (!system_) system_ = AudioSystem::Current();
  AudioMixer& mixer = system_->Mixer();
  // An active voice is resumed where it paused; a new start is needed only when there is none or
  // it is no longer active.
  if (voice_ >= 0 && mixer.IsActive(voice_)) {
    mixer.SetPaused(voice_, false);
    return;
  }
  if (voice_ < 0) voice_ = mixer.Acquire();
  // Without a voice the video plays silently.
  if (voice_ < 0) return;
  VoiceStart start;
  // Joins the picture's clock: 1.5 seconds at a rate of 48000 start at frame 72000.
  start.startFrame = clock_ * audio_->rate;
  mixer.Start(voice_, audio_, start);
}

void VideoTexturePlayer::StopAudio() {
  if (voice_ >= 0 && system_) system_->Mixer().Release(voice_);
  voice_ = -1;
}

void VideoTexturePlayer::BecomeReady(int width, int height) {
  const int cw = (width + 1) / 2, ch = (height + 1) / 2;
  y_ = AssetRef<Texture2D>(Asset::Create<Texture2D>(width, height, Texture2D::Format::R8));
  u_ = AssetRef<Texture2D>(Asset::Create<Texture2D>(cw, ch, Texture2D::Format::R8));
  v_ = AssetRef<Texture2D>(Asset::Create<Texture2D>(cw, ch, Texture2D::Format::R8));
  for (const Ref<GameObject>& target : targets_) {
    GameObject* object = target.Get();
    if (object == nullptr) continue;
    if (auto* image = object->GetComponent<RawImage>())
      image->SetYuvPlanes(y_.Get(), u_.Get(), v_.Get());
  }
  if (scaleMode_ == ScaleMode::Fit) {
    for (const Ref<GameObject>& target : resizeTargets_) {
      if (GameObject* object = target.Get(); object && object->GetRectTransform()) {
        object->GetRectTransform()->SetSizeDelta(
            {static_cast<float>(width), static_cast<float>(height)});
      }
    }
  }
  ready_ = true;
}

// On virtual time the run must not depend on how fast the worker is: the frame step waits for
// the decoder where a real-time run would go on without it.
bool VideoTexturePlayer::OnVirtualTime() {
  Player* player = Player::Current();
  return player != nullptr && dynamic_cast<VirtualClock*>(&player->GetClock()) != nullptr;
}

void VideoTexturePlayer::HandleEvents() {
  if (!ready_ && OnVirtualTime()) decoder_->WaitForEvent();
  for (VideoEvent& event : decoder_->TakeEvents()) {
    if (event.kind == VideoEvent::Kind::Error) {
      // Dropped before the handler runs, so the handler may call Load and its new decoder is kept.
      decoder_.reset();
      if (onError_) onError_(event.code, event.extra);
      return;
    }
    durationMs_ = event.durationMs;
    audio_ = std::move(event.audio);
    BecomeReady(event.width, event.height);
    // Comes before Play and the ready handler, so the handler already finds the picture due in the
    // textures.
    ShowDueFrame();
    if (autoPlay_) Play();
    if (onReady_) onReady_();
    if (!decoder_) return;  // the handler unloaded it
  }
}

void VideoTexturePlayer::ShowDueFrame() {
  const VideoFrame* frame = decoder_->Take(clock_, OnVirtualTime());
  // Nothing new is due, so the textures keep the last picture.
  if (frame == nullptr) return;
  y_->UpdatePixels(frame->y);
  u_->UpdatePixels(frame->u);
  v_->UpdatePixels(frame->v);
  lastShown_ = frame->time;
}

void VideoTexturePlayer::Update() {
  if (!decoder_) return;
  // The clock moves first, so a video started in this frame shows its first picture now.
  if (playing_) clock_ += Time::UnscaledDeltaTime();
  HandleEvents();
  if (!decoder_ || !ready_) return;
  ShowDueFrame();
  if (!playing_ || !decoder_->Finished()) return;
  // The last picture has been shown: the end, once per pass through the video.
  if (loop_) {
    decoder_->Restart();
    clock_ = 0;
    lastShown_ = -1;
    // Released first, because StartAudio would only resume a voice that is still active instead of
    // starting the sound from 0.
    StopAudio();
    StartAudio();
  } else {
    playing_ = false;
    StopAudio();
  }
  // Comes last, since the handler may unload the video or load another.
  if (onEnd_) onEnd_();
}

void VideoTexturePlayer::ReleaseResources() {
  Unload();
}

}  // namespace engine
