#pragma once
#include <memory>
#include <ostream>

#include "engine/render/RenderSystem.h"
#include "orvo/HostOptions.h"

namespace engine {
class Player;
}

namespace orvo::host {

// Sets the screen and starts drawing for a run: a window titled `title` unless the run is
// headless or no display is there (then the null output, which draws only the snapshots
// asked for); --snapshot writes the run's last frame.
std::unique_ptr<engine::RenderSystem> StartRendering(const HostOptions& options,
                                                     engine::Player& player,
                                                     const std::string& title, std::ostream& err);

}  // namespace orvo::host
