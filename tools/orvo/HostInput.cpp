/*
 * Connects live window input and the replay and record files to the run.
 */
#include "orvo/HostInput.h"

#include "engine/events/InputFile.h"
#include "engine/events/sdl/SdlInput.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/sdl/WindowOutput.h"

namespace orvo::host {

bool InstallHostInput(const HostOptions& options, engine::RenderSystem& rendering,
                      std::ostream& err) {
  // The cast yields null for an output without a window, so such a run takes no live input but can
  // still replay a file.
  if (auto* window = dynamic_cast<engine::WindowOutput*>(&rendering.Output()))
    engine::AttachWindowInput(*window);
  try {
    engine::InstallInputFiles(options.inputFile, options.recordInput);
  } catch (const engine::InputFileError& e) {
    err << "orvo: " << e.what() << "\n";
    return false;
  }
  return true;
}

}  // namespace orvo::host
