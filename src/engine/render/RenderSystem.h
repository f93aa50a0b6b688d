#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/math/Color.h"
#include "engine/render/RenderOutput.h"
#include "engine/render/Snapshot.h"
#include "engine/render/UIRenderer.h"

namespace engine {

class Player;

// Drawing for one Player: in the Layout phase it fits the canvases to the screen, in the Render
// phase it brings the draw list up to date and draws it on its output, then writes the
// snapshots asked for. A headless run has the null output and draws only in a frame that takes
// a snapshot (off-screen). With a window, the Input phase reads its events: closing it ends the
// run with 0, resizing it changes the screen. Create it after the Player; it removes its hooks
// when destroyed.
class RenderSystem {
 public:
  RenderSystem(Player& player, std::unique_ptr<RenderOutput> output);
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // The system of the running Player, or null.
  static RenderSystem* Current() { return current_; }

  // Writes a PNG of the current frame once it is drawn (at the end of this frame's Render
  // phase; the next frame's when the Render phase has passed). Failures are one error line.
  void RequestSnapshot(std::string path);
  // Writes a PNG of the last frame of the run: the frame in which quit is asked for, or the
  // frame numbered lastFrame (the host's --frames), whichever comes first.
  void SetFinalSnapshot(std::string path, int64_t lastFrame);
  // Draws the current state off-screen now and returns its pixels (tests and tools).
  Snapshot Capture();

  // What is drawn above every canvas: called in every drawn frame to add its triangles to an
  // empty list (null: nothing).
  void SetOverlay(std::function<void(DrawList&)> paint) { overlay_ = std::move(paint); }

  UIRenderer& Ui() { return ui_; }
  RenderOutput& Output() { return *output_; }
  // The colour the frame is cleared to.
  void SetClearColor(Color color) { clear_ = color; }
  int64_t FramesDrawn() const { return framesDrawn_; }

 private:
  void Input();
  void Render();
  void DrawOn(RenderOutput& output);
  const DrawList& WithOverlay(const DrawList& canvases);
  RenderOutput& Offscreen();
  void Write(RenderOutput& output, const std::string& path);

  static inline RenderSystem* current_ = nullptr;
  RenderSystem* previous_ = nullptr;
  Player& player_;
  std::unique_ptr<RenderOutput> output_;
  std::unique_ptr<RenderOutput> offscreen_;
  UIRenderer ui_;
  std::function<void(DrawList&)> overlay_;
  DrawList overlayList_, composed_;
  Color clear_ = Color::Black();
  std::optional<std::string> pending_;
  std::optional<std::string> final_;
  int64_t lastFrame_ = -1;
  int64_t frames_ = 0;
  int64_t framesDrawn_ = 0;
  int hooks_[3] = {0, 0, 0};
};

}  // namespace engine
