#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundData.h"
#include "engine/content/Asset.h"
#include "engine/content/Texture2D.h"
#include "engine/object/Behaviour.h"
#include "engine/object/Ref.h"

namespace engine {

class AudioSystem;
class GameObject;
class VideoDecoder;

// The phone's video texture package on the desktop: plays one video file at a time into the
// material of target objects (their RawImage shows the three planes through the material of
// the shader named by SetShaderName, "Unlit/Unlit_YUV"). Decoding runs on a worker
// (VideoDecoder); each frame, on the main thread, the player advances the video's clock by the
// unscaled frame time, shows the newest picture due (older ones are dropped) and delivers the
// ready, end and error events. The audio track plays through the mixer from the same clock.
// Main thread only.
class VideoTexturePlayer final : public Behaviour {
 public:
  enum class ScaleMode { None, Fit };

  VideoTexturePlayer();
  ~VideoTexturePlayer() override;

  // The objects whose RawImage shows the video, and those resized to it (ScaleMode::Fit).
  void SetTargets(std::vector<GameObject*> targets);
  void SetResizeTargets(std::vector<GameObject*> targets);
  void SetAutoPlay(bool autoPlay) { autoPlay_ = autoPlay; }
  bool AutoPlay() const { return autoPlay_; }
  void SetLoop(bool loop) { loop_ = loop; }
  bool Loop() const { return loop_; }
  void SetShaderName(std::string name) { shaderName_ = std::move(name); }
  const std::string& ShaderName() const { return shaderName_; }
  void SetScaleMode(ScaleMode mode) { scaleMode_ = mode; }

  // Called on the main thread, from this player's frame step.
  void OnReady(std::function<void()> handler) { onReady_ = std::move(handler); }
  void OnEnd(std::function<void()> handler) { onEnd_ = std::move(handler); }
  void OnError(std::function<void(int code, int extra)> handler) { onError_ = std::move(handler); }

  // Starts loading "file://<path>" or a name inside the packaged assets (the streaming-assets
  // folder); the ready (or error) event follows in a later frame. Unloads what was loaded.
  void Load(const std::string& address);
  void Play();
  void Pause();
  // Back to the first frame, not playing.
  void Stop();
  void Unload();

  bool IsReady() const { return ready_; }
  bool IsPlaying() const { return playing_; }
  // Duration of the loaded video in milliseconds; 0 until it is ready.
  int DurationMs() const { return durationMs_; }
  // The video's clock in seconds.
  double Time() const { return clock_; }
  int64_t DroppedFrames() const;
  // The planes of the picture shown (null until ready).
  Texture2D* PlaneY() const { return y_.Get(); }
  Texture2D* PlaneU() const { return u_.Get(); }
  Texture2D* PlaneV() const { return v_.Get(); }
  // Resolves an address as Load does.
  static std::string PathOf(const std::string& address);

 protected:
  void Update() override;
  void ReleaseResources() override;

 private:
  static bool OnVirtualTime();
  void HandleEvents();
  void BecomeReady(int width, int height);
  void ShowDueFrame();
  void StartAudio();
  void StopAudio();

  std::vector<Ref<GameObject>> targets_;
  std::vector<Ref<GameObject>> resizeTargets_;
  bool autoPlay_ = false;
  bool loop_ = false;
  std::string shaderName_ = "Unlit/Unlit_YUV";
  ScaleMode scaleMode_ = ScaleMode::None;
  std::function<void()> onReady_, onEnd_;
  std::function<void(int, int)> onError_;

  std::unique_ptr<VideoDecoder> decoder_;
  bool ready_ = false;
  bool playing_ = false;
  int durationMs_ = 0;
  double clock_ = 0;
  double lastShown_ = -1;
  AssetRef<Texture2D> y_, u_, v_;
  std::shared_ptr<const SoundData> audio_;
  std::shared_ptr<AudioSystem> system_;
  int voice_ = -1;
};

}  // namespace engine
