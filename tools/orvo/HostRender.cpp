/*
 * Settles the screen size, then opens a window or falls back to the null output, and wraps the
 * result in a RenderSystem. An empty output pointer is the signal between the steps: it stays
 * empty for a headless run, a missing display or a window that failed to open.
 */
#include "orvo/HostRender.h"

#include "engine/player/Player.h"
#include "engine/render/null/NullOutput.h"
#include "engine/render/sdl/LifecycleEvents.h"
#include "engine/render/sdl/WindowOutput.h"

namespace orvo::host {

std::unique_ptr<engine::RenderSystem> StartRendering(const HostOptions& options,
                                                     engine::Player& player,
                                                     const std::string& title, std::ostream& err) {
  engine::ScreenState& screen = player.ScreenValues();
  if (options.screenWidth > 0) {
    screen.width = options.screenWidth;
    screen.height = options.screenHeight;
  }
  std::unique_ptr<engine::RenderOutput> output;
  if (!options.headless) {
    if (engine::WindowOutput::DisplayAvailable()) {
      // Works on copies, so that fitting to the display leaves the screen values alone if no
      // window can be made.
      int w = screen.width, h = screen.height;
      // The design resolution is scaled to fit the display; a size asked for is kept.
      if (options.screenWidth == 0) engine::WindowOutput::FitToDisplay(w, h);
      try {
        auto window = std::make_unique<engine::WindowOutput>(title, w, h);
        // The game sees the size in pixels that the window really got, which can differ from the
        // size asked for.
        window->PixelSize(screen.width, screen.height);
        // Minimising and focus changes reach the game as pause and focus, as on a phone.
        window->AddEventListener(
            [&player](const SDL_Event& event) { engine::ForwardLifecycleEvent(player, event); });
        // Handed over as the last step, so a failure earlier in the block leaves output empty and
        // the null output takes its place.
        output = std::move(window);
      } catch (const std::exception& e) {
        err << "orvo: " << e.what() << "; running headless\n";
      }
    } else {
      err << "orvo: no display to open a window on; running headless\n";
    }
  }
  if (!output) output = std::make_unique<engine::NullOutput>();
  auto system = std::make_unique<engine::RenderSystem>(player, std::move(output));
  if (!options.snapshot.empty()) system->SetFinalSnapshot(options.snapshot, options.frames);
  return system;
}

}  // namespace orvo::host
