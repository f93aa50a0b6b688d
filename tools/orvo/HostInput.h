#pragma once
#include <ostream>

#include "orvo/HostOptions.h"

namespace engine {
class RenderSystem;
}

namespace orvo::host {

// Feeds the run's input to the event system: the window's mouse, touch and keys (when the run
// has a window), an input file replayed by frame number (--input) and the recording of the
// window's input (--record-input). False, with the reason on err, when a file cannot be read,
// parsed or created.
bool InstallHostInput(const HostOptions& options, engine::RenderSystem& rendering,
                      std::ostream& err);

}  // namespace orvo::host
