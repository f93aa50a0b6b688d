#include "core/Main.h"

#include "core/AppConst.h"
#include "core/ConfigManager.h"
#include "core/LoggerManager.h"
#include "engine/player/Application.h"
#include "engine/player/Player.h"
#include "engine/player/Screen.h"
#include "net/NetworkManager.h"
#include "platform/SavaManager.h"

namespace Orvo {

void Main::Initialize() {
  const std::string& active = engine::Player::Current()->Scenes().ActiveName();
  if (active == "LaunchScene" || active == "Director") return;
  engine::Player::Current()->Scenes().LoadScene("LaunchScene");
}

void Main::Boot(BootKind kind) {
  (void)kind;
  LoggerManager::Instance()->Startup();
  ConfigManager::Instance()->Startup();
  NetworkManager::Instance()->Startup();
  SavaManager::Instance()->Startup();
  engine::Screen::SetSleepTimeout(engine::SleepTimeout::NeverSleep);
  engine::Application::SetTargetFrameRate(AppConst::GameFrameRate);
}

void Main::Start() {
  Boot(BootKind::Main);
}

void Director::Start() {
  Main::Boot(Main::BootKind::Director);
}

}  // namespace Orvo
