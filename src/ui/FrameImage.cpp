/*
 * Runs the sprite loop as one routine whose handle is kept in sequence_. Both OnEnable and outside
 * callers start it through StartAni, and the starting_ flag covers the activation nested inside
 * that call. StopSequence ends the routine from outside, while Play clears isPlaying itself when
 * its loop runs out.
 */
#include "ui/FrameImage.h"

#include <string>

#include "engine/console/Console.h"
#include "engine/object/GameObject.h"

namespace Orvo {

void FrameImage::Awake() {
  if (image.IsNull()) image = GetGameObject()->GetComponent<engine::Image>();
}

void FrameImage::OnEnable() {
  if (autoPlay && !starting_) StartAni();
}

void FrameImage::StartAni() {
  starting_ = true;
  GetGameObject()->SetActive(true);
  starting_ = false;
  // Set before the routine starts, because Play leaves its loop as soon as it reads false.
  isPlaying = true;
  StopSequence();
  sequence_ = StartRoutine(Play());
}

void FrameImage::StopAni() {
  StopSequence();
  isPlaying = false;
  GetGameObject()->SetActive(false);
}

void FrameImage::StopSequence() {
  if (!sequence_.IsDone()) StopRoutine(sequence_);
  sequence_ = {};
}

engine::Routine FrameImage::Play() {
  engine::Console::Log("PlayAni Start " + std::to_string(frames.size()));
  size_t i = 0;
  while (isPlaying && !frames.empty()) {
    // With three frames, i counts 0, 1, 2, 3 and wraps to 0 here before it is used as an index.
    if (i >= frames.size()) i = 0;  // also when frames shrank meanwhile
    if (!image.IsNull()) image->SetSprite(frames[i].Get());
    ++i;
    co_await engine::WaitSeconds{interval};
  }
  isPlaying = false;
  engine::Console::Log("PlayAni Finish " + std::to_string(i));
}

void FrameImage::DescribeFields(engine::Fields<FrameImage>& fields) {
  fields.Add("image", &FrameImage::image)
      .Add("interval", &FrameImage::interval)
      .Add("autoPlay", &FrameImage::autoPlay)
      .Add("frames", &FrameImage::frames)
      .Add("isPlaying", &FrameImage::isPlaying);
}

}  // namespace Orvo
