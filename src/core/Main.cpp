#include "core/Main.h"

#include "core/AppConst.h"
#include "core/ConfigManager.h"
#include "core/LoggerManager.h"
#include "engine/player/Application.h"
#include "engine/player/Player.h"
#include "engine/player/Screen.h"
#include "net/NetworkManager.h"
#include "platform/SavaManager.h"
#include "script/LuaManager.h"
#include "threads/ThreadManager.h"

namespace Orvo {

void Main::Initialize() {
  const std::string& active = engine::Player::Current()->Scenes().ActiveName();
  if (active == "LaunchScene" || active == "Director") return;
  engine::Player::Current()->Scenes().LoadScene("LaunchScene");
}

void Main::Boot(BootKind kind) {
  LoggerManager::Instance()->Startup();
  ConfigManager::Instance()->Startup();
  NetworkManager::Instance()->Startup();
  SavaManager::Instance()->Startup();
  ThreadManager::Instance()->Startup();
  engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
  engine::Application::SetTargetFrameRate(AppConst::GameFrameRate);
  // The script environment comes last, and the first chunk runs once every manager exists.
  LuaManager::Instance()->Startup();
  LuaManager::Instance()->StartHotfix(false);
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
