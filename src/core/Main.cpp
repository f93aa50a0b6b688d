/*
 * Boots the application: the managers are brought into existence by their Instance calls in a
 * fixed order, then the Lua scripts get control. Initialize makes sure that a scene with a boot
 * component is loaded; the Start of that component calls Boot with its kind, which decides the
 * managers to leave out and the chunk to run. The order matters, because later steps log, read the
 * configuration and use managers made earlier.
 */
#include "core/Main.h"

#include <chrono>

#include "core/AppConst.h"
#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/LoggerManager.h"
#include "engine/player/Application.h"
#include "engine/player/Player.h"
#include "engine/player/Screen.h"
#include "media/MovieManager.h"
#include "net/NetworkManager.h"
#include "platform/PlatformManager.h"
#include "platform/SavaManager.h"
#include "resources/AssetBundleManager.h"
#include "resources/AutoReleasePool.h"
#include "resources/ObjectPoolManager.h"
#include "resources/ResourceManager.h"
#include "resources/SceneManager.h"
#include "script/LuaManager.h"
#include "threads/ThreadManager.h"
#include "ui/UIManager.h"

namespace Orvo {

void Main::Initialize() {
  const std::string& active = engine::Player::Current()->Scenes().ActiveName();
  // Each of these scenes has its own boot component, so loading "LaunchScene" over "Director"
  // would start the wrong kind of boot.
  if (active == "LaunchScene" || active == "Director") return;
  engine::Player::Current()->Scenes().LoadScene("LaunchScene");
}

namespace {

// Boot step 10: creates the resource manager through its (empty) version check and logs how
// long the check took, as the millisecond part of the elapsed time.
void CheckVersionTimed() {
  const auto start = std::chrono::steady_clock::now();
  ResourceManager::Instance()->checkVersion();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  Logger::Log("checkVersion use {0}ms", Main::MillisecondPart(elapsed.count()));
}

}  // namespace

int Main::MillisecondPart(int64_t elapsedMilliseconds) {
  // The remainder drops whole seconds: 1234 gives 234, and 2000 gives 0.
  return static_cast<int>(elapsedMilliseconds % 1000);
}

void Main::Boot(BootKind kind) {
  // Comes first because creating this manager raises the log level from 0, at which the logger
  // drops every message.
  LoggerManager::Instance()->Startup();
  ConfigManager::Instance()->Startup();
  NetworkManager::Instance()->Startup();
  SavaManager::Instance()->Startup();
  SceneManager::Instance()->Startup();
  ThreadManager::Instance()->Startup();
  if (kind == BootKind::Main) PlatformManager::Instance()->Startup();
  engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
  engine::Application::SetTargetFrameRate(AppConst::GameFrameRate);
  CheckVersionTimed();
  AutoReleasePool::Instance()->Startup();
  ResourceManager::Instance()->Startup();
  // The switch is read only here, after the configuration manager has been created above.
  if (ConfigManager::IsUseAssetBundle) AssetBundleManager::Instance()->Startup();
  if (kind == BootKind::Main) ObjectPoolManager::Instance()->Startup();
  UIManager::Instance()->Startup();
  // The script environment comes last, and the first chunk runs once every manager exists.
  LuaManager::Instance()->Startup();
  LuaManager::Instance()->StartHotfix(false);
  MovieManager::Instance()->Startup();
  if (kind == BootKind::Director) {
    LuaManager::Instance()->run("require 'director'");
  } else {
    LuaManager::Instance()->run();
  }
}

void Main::Start() {
  Boot(BootKind::Main);
}

void Director::Start() {
  Main::Boot(Main::BootKind::Director);
}

}  // namespace Orvo
