// The engine's static facades read and change the running Player.
#include <stdexcept>

#include "engine/console/Console.h"
#include "engine/player/Application.h"
#include "engine/player/Player.h"
#include "engine/player/Screen.h"
#include "engine/player/Time.h"

namespace engine {
namespace {

// Gives the facades below their Player, so calling them before one is constructed or after the
// last is gone throws instead of dereferencing null.
Player& Running() {
  Player* player = Player::Current();
  if (player == nullptr) throw std::logic_error("no engine Player is running");
  return *player;
}

}  // namespace

// During a fixed step this returns the physics step, because the Player swaps deltaTime while
// FixedUpdate hooks run and restores it afterwards.
double Time::DeltaTime() { return Running().TimeValues().deltaTime; }
double Time::UnscaledDeltaTime() { return Running().TimeValues().unscaledDeltaTime; }
double Time::GameTime() { return Running().TimeValues().time; }
double Time::UnscaledTime() { return Running().TimeValues().unscaledTime; }
double Time::TimeScale() { return Running().TimeValues().timeScale; }
// Negative scales become 0, which stops game time while unscaled time goes on. The scale is
// applied when the next frame begins: a 0.02 s step at scale 0.5 gives a deltaTime of 0.01.
void Time::SetTimeScale(double scale) { Running().TimeValues().timeScale = scale < 0 ? 0 : scale; }
double Time::FixedDeltaTime() { return Running().TimeValues().fixedDeltaTime; }
void Time::SetFixedDeltaTime(double step) {
  // Written as a negation so that NaN is rejected along with zero and negative steps.
  if (!(step > 0)) throw std::invalid_argument("the physics step must be positive");
  Running().TimeValues().fixedDeltaTime = step;
}
double Time::FixedTime() { return Running().TimeValues().fixedTime; }
// Read from the clock and not from the frame's values, so with a real clock it moves on even
// within a frame.
double Time::RealtimeSinceStartup() { return Running().GetClock().Elapsed(); }
int64_t Time::FrameCount() { return Running().TimeValues().frameCount; }

const std::string& Application::DataPath() { return Running().App().dataPath; }
const std::string& Application::PersistentDataPath() { return Running().App().persistentDataPath; }
const std::string& Application::StreamingAssetsPath() {
  return Running().App().streamingAssetsPath;
}
RuntimePlatform Application::Platform() { return Running().App().platform; }
void Application::SetPlatform(RuntimePlatform platform) { Running().App().platform = platform; }
const std::string& Application::Version() { return Running().App().version; }
const std::string& Application::Identifier() { return Running().App().identifier; }
int Application::TargetFrameRate() { return Running().TargetFrameRate(); }
// The Player turns the rate into a step when a frame begins: 50 gives 0.02 s, while zero or less
// gives 0 and no pacing.
void Application::SetTargetFrameRate(int frameRate) { Running().SetTargetFrameRate(frameRate); }
// The first request wins; later calls do not change the exit code.
void Application::Quit(int exitCode) { Running().Quit(exitCode); }

void Application::OpenURL(const std::string& url) {
  // A desktop run only records the address: opening it belongs to whoever watches the run.
  Running().OpenedUrls().push_back(url);
  Console::Log("Application.OpenURL: " + url);
}

const std::vector<std::string>& Application::OpenedURLs() { return Running().OpenedUrls(); }

const char* Application::PlatformName(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::DesktopEditor: return "editor";
    case RuntimePlatform::Android: return "android";
    case RuntimePlatform::IPhonePlayer: return "ios";
    case RuntimePlatform::LinuxPlayer: return "linux";
  }
  // Reached only by a value outside the enumerators.
  return "editor";
}

// Compares against PlatformName, so both directions share one spelling. The match is exact: "ios"
// gives IPhonePlayer, "iOS" gives nullopt. A new platform has to be added to this list as well as
// to the switch.
std::optional<RuntimePlatform> Application::ParsePlatform(std::string_view name) {
  for (const RuntimePlatform p : {RuntimePlatform::DesktopEditor, RuntimePlatform::Android,
                                  RuntimePlatform::IPhonePlayer, RuntimePlatform::LinuxPlayer}) {
    if (name == PlatformName(p)) return p;
  }
  return std::nullopt;
}

int Screen::Width() { return Running().ScreenValues().width; }
int Screen::Height() { return Running().ScreenValues().height; }
float Screen::Dpi() { return Running().ScreenValues().dpi; }
void Screen::SetResolution(int width, int height) {
  // Both sizes are checked before either is stored, so a rejected call leaves the old resolution
  // whole.
  if (width <= 0 || height <= 0) throw std::invalid_argument("screen sizes must be positive");
  Running().ScreenValues().width = width;
  Running().ScreenValues().height = height;
}
int Screen::GetSleepTimeout() { return Running().ScreenValues().sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { Running().ScreenValues().sleepTimeout = timeout; }

}  // namespace engine
