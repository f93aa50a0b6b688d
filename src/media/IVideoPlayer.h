#pragma once
#include <string>

namespace Orvo {

// A player of one video at a time.
class IVideoPlayer {
 public:
  virtual ~IVideoPlayer() = default;
  virtual void PreLoad(const std::string& fileName, bool autoPlay) = 0;
  virtual void Play(const std::string& fileName) = 0;
  virtual void SetLoop(bool isLoop) = 0;
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  virtual void Stop() = 0;
  virtual void Clear() = 0;
};

}  // namespace Orvo
