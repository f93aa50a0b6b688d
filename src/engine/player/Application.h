#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The platforms the runtime can present. The desktop host runs as the development editor; the
// others are emulated (tests and --platform) so that every platform branch can be exercised.
enum class RuntimePlatform { DesktopEditor, Android, IPhonePlayer, LinuxPlayer };

struct ApplicationInfo {
  std::string dataPath;             // the application's data folder (<game>/Assets on the desktop)
  std::string persistentDataPath;   // per-user writable folder
  std::string streamingAssetsPath;  // files shipped beside the data
  RuntimePlatform platform = RuntimePlatform::DesktopEditor;
  std::string version = "0.1.0";
  std::string identifier = "org.orvo.game";
};

// Application facts and requests of the running Player. Main thread only.
class Application {
 public:
  static const std::string& DataPath();
  static const std::string& PersistentDataPath();
  static const std::string& StreamingAssetsPath();
  static RuntimePlatform Platform();
  static void SetPlatform(RuntimePlatform platform);
  static const std::string& Version();
  static const std::string& Identifier();
  static bool IsEditor() { return Platform() == RuntimePlatform::DesktopEditor; }

  static int TargetFrameRate();
  // -1 (or 0) runs as fast as the clock allows.
  static void SetTargetFrameRate(int frameRate);

  // Ends the run at the end of the current frame with this exit code.
  static void Quit(int exitCode = 0);
  // Records the address and hands it to the desktop's opener when one is configured.
  static void OpenURL(const std::string& url);
  static const std::vector<std::string>& OpenedURLs();

  // "editor", "android", "ios", "linux".
  static const char* PlatformName(RuntimePlatform platform);
  static std::optional<RuntimePlatform> ParsePlatform(std::string_view name);
};

}  // namespace engine
