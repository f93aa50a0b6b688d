#include "engine/android/JavaActivity.h"

#include "engine/player/Application.h"
#include "engine/player/Player.h"

namespace engine {

namespace {

// Like the Java field it stands for, one per process.
std::shared_ptr<JavaActivity>& Field() {
  static std::shared_ptr<JavaActivity> activity;
  return activity;
}

}  // namespace

std::shared_ptr<JavaActivity> AndroidPlayer::CurrentActivity() {
  if (Player::Current() == nullptr || Application::Platform() != RuntimePlatform::Android) {
    return nullptr;
  }
  return Field();
}

void AndroidPlayer::SetCurrentActivity(std::shared_ptr<JavaActivity> activity) {
  Field() = std::move(activity);
}

}  // namespace engine
