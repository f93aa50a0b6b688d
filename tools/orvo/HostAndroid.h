#pragma once
#include <filesystem>

namespace orvo::host {

// The game's own activity for an emulated Android run: the class "GameActivity" (no package)
// of the jar "<game>/Android/activity.jar", run in an in-process JVM. Without the jar, the
// built-in stand-in that logs each call. Throws when the jar's activity cannot be made.
void InstallAndroidActivity(const std::filesystem::path& game);

}  // namespace orvo::host
