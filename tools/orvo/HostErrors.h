#pragma once
#include <memory>

#include "engine/imgui/ErrorWindow.h"

namespace engine {
class Player;
class RenderSystem;
}  // namespace engine

namespace orvo::host {

// What an uncaught error does to a run (a boot error included): it reaches the log file, and
// then a headless run ends with exit code 1, while a run in a window goes on and shows it in
// the overlay's error window (returned: the handler holds it weakly, so errors reported after
// it has gone are only logged).
std::shared_ptr<engine::ErrorWindow> HandleRunErrors(engine::Player& player,
                                                     engine::RenderSystem& rendering);

}  // namespace orvo::host
