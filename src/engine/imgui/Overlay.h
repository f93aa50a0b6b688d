#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/InputEvent.h"
#include "engine/imgui/OverlayPainter.h"
#include "engine/math/Rect.h"
#include "engine/player/Player.h"

namespace engine {

class OverlayWindow;
class RenderSystem;

// Sizes and colours of the overlay's windows and controls, in screen pixels.
struct OverlayStyle {
  float captionHeight = 30;
  float captionTextSize = 18;
  float textSize = 16;
  float padding = 8;
  float spacing = 6;
  float buttonHeight = 36;
  Color window{0.12f, 0.13f, 0.16f, 0.95f};
  Color caption{0.20f, 0.33f, 0.58f, 1};
  Color text{0.93f, 0.94f, 0.96f, 1};
  Color textArea{0.05f, 0.05f, 0.07f, 1};
  Color button{0.29f, 0.32f, 0.39f, 1};
  Color buttonHover{0.37f, 0.41f, 0.51f, 1};
  Color buttonPressed{0.21f, 0.45f, 0.80f, 1};
};

// The immediate-mode overlay of one Player: windows with a caption, labels, text areas, spaces
// and buttons, laid out again every frame by code (the gui functions added with AddGui, run in
// the Layout phase in the order added), drawn above every canvas, and taking pointer input
// before the canvases do: a press on a window of the overlay, and everything that pointer does
// until it is lifted, never reaches the event system's handlers behind it. A button is pressed
// when a pointer goes down and up on it. Input is tested against the windows of the previous
// pass (the ones on the screen when the pointer moved). Without a renderer it measures with the
// null painter and draws nothing. Main thread only.
class Overlay {
 public:
  static constexpr FramePhase kPhase = FramePhase::Layout;
  using Gui = std::function<void(Overlay&)>;

  // The current Player's overlay, made on first use (throws std::logic_error without a
  // Player); Find gives null instead of making one.
  static Overlay& Current();
  static Overlay* Find();

  explicit Overlay(Player& player);
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  // Adds a function that lays out windows every frame; returns its id for RemoveGui.
  int AddGui(Gui gui);
  void RemoveGui(int id);

  // Inside a gui function: the window `id` at `rect` (screen pixels, origin top-left, y down),
  // the caption in a bar along its top and the contents laid out by `contents` below it.
  // Windows are drawn in the order they are laid out, the last on top.
  void Window(int id, Rect rect, std::string_view caption,
              const std::function<void(OverlayWindow&)>& contents);

  // The layout pass: runs every gui function with this frame's pointer input.
  void Tick();
  // The event system's filter: records pointer events and keeps from the canvases those of a
  // pointer pressed on a window (true).
  bool Take(const InputEvent& event);

  struct WindowState {
    int id = 0;
    Rect rect;
    std::string caption;
  };
  // The windows of the last pass, bottom to top.
  const std::vector<WindowState>& Windows() const { return windows_; }
  const WindowState* FindWindow(int id) const;
  // The drawing steps of the last pass.
  const std::vector<OverlayCommand>& Commands() const { return commands_; }

  const OverlayStyle& Style() const { return style_; }
  OverlayPainter& Painter() { return *painter_; }
  // Replaces the painter chosen by the overlay (the glyph painter once a renderer exists).
  void SetPainter(std::unique_ptr<OverlayPainter> painter);

 private:
  friend class OverlayWindow;
  struct Pointer {
    enum class Type : uint8_t { Down, Up, Move };
    Type type;
    int id;
    Vector2 position;  // origin top-left
    int window;        // the window pressed on (down and up), or -1
  };
  struct Armed {
    int window, control, pointer;
  };

  void Attach();
  Vector2 TopLeft(Vector2 position) const;
  const WindowState* WindowAt(Vector2 point) const;
  // A button's behaviour this pass; draws it too.
  bool Button(int window, int control, Rect rect, std::string_view text);
  void Fill(Rect rect, Color color);
  void Text(Rect rect, std::string_view text, float size, OverlayCommand::Align align);

  Player& player_;
  OverlayStyle style_;
  std::unique_ptr<OverlayPainter> painter_;
  bool painterChosen_ = false;
  RenderSystem* attached_ = nullptr;
  std::vector<std::pair<int, Gui>> guis_;
  int nextGui_ = 1;
  std::vector<WindowState> windows_, building_;
  std::vector<OverlayCommand> commands_;
  std::vector<Pointer> pointers_;
  std::vector<std::pair<int, int>> captured_;  // pointer id → window pressed on
  std::optional<Armed> armed_;
  std::optional<Vector2> mouse_;
  PixelRect clip_;
};

}  // namespace engine
