#include "orvo/HostErrors.h"

#include "core/Logger.h"
#include "engine/imgui/Overlay.h"
#include "engine/player/Player.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/sdl/WindowOutput.h"

namespace orvo::host {
namespace {

// The console already printed the error; the log file's hook only queues it.
void Log(const std::string& error) {
  if (Orvo::Logger::LogLevel == 2 && Orvo::Logger::logErr) Orvo::Logger::logErr(error);
}

}  // namespace

std::shared_ptr<engine::ErrorWindow> HandleRunErrors(engine::Player& player,
                                                     engine::RenderSystem& rendering) {
  if (dynamic_cast<engine::WindowOutput*>(&rendering.Output()) == nullptr) {
    // A headless run cannot show an error and go on: the first one ends it.
    player.SetErrorHandler([&player](const std::string& error) {
      Log(error);
      player.Quit(1);
    });
    return nullptr;
  }
  auto window = std::make_shared<engine::ErrorWindow>(engine::Overlay::Current());
  player.SetErrorHandler([shown = std::weak_ptr(window)](const std::string& error) {
    Log(error);
    if (const auto live = shown.lock()) live->Add(error);
  });
  return window;
}

}  // namespace orvo::host
