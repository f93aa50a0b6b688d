#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderOutput.h"
#include "engine/render/sdl/SdlRasteriser.h"

struct SDL_Window;
struct SDL_Renderer;
union SDL_Event;

namespace engine {

// A desktop window with an accelerated renderer where there is one (software otherwise).
// Its events are read once a frame: closing it asks the run to end, resizing it changes the
// frame size, and every event goes to the listeners (input handling).
class WindowOutput final : public RenderOutput {
 public:
  using EventListener = std::function<void(const SDL_Event&)>;

  // Throws std::runtime_error when no window can be opened (no display).
  WindowOutput(const std::string& title, int width, int height);
  ~WindowOutput() override;

  // Whether a display is there to open a window on.
  static bool DisplayAvailable();
  // A window size of the design aspect that fits the display: width × height, scaled down
  // (never up) to nine tenths of the usable display height.
  static void FitToDisplay(int& width, int& height);

  bool Draws() const override { return true; }
  void Draw(const DrawList& list, int width, int height, Color clear) override;
  void Present() override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  void PumpEvents() override;
  bool CloseRequested() const override { return closeRequested_; }
  bool PixelSize(int& width, int& height) const override;

  int AddEventListener(EventListener listener);
  void RemoveEventListener(int id);
  SDL_Window* Window() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlRasteriser> rasteriser_;
  std::vector<std::pair<int, EventListener>> listeners_;
  int nextListener_ = 1;
  bool closeRequested_ = false;
  bool drawn_ = false;
};

}  // namespace engine
