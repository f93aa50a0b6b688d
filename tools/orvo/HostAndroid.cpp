/*
 * Picks the activity for an emulated Android run by whether the game brings its own jar.
 */
#include "orvo/HostAndroid.h"

#include <memory>

#include "engine/android/JavaActivity.h"
#include "engine/android/jvm/JvmActivity.h"
#include "engine/android/standin/StandInActivity.h"

namespace orvo::host {

void InstallAndroidActivity(const std::filesystem::path& game) {
  const std::filesystem::path jar = game / "Android" / "activity.jar";
  std::error_code error;
  if (std::filesystem::is_regular_file(jar, error)) {
    engine::AndroidPlayer::SetCurrentActivity(
        std::make_shared<engine::JvmActivity>(jar.string(), "GameActivity"));
  } else {
    engine::AndroidPlayer::SetCurrentActivity(std::make_shared<engine::StandInActivity>());
  }
}

}  // namespace orvo::host
