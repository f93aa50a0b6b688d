/*
 * Drives the drawing of each frame from hooks on the player's phases. Input copies the output's
 * size into the player's screen values, Layout fits the canvases to it, and Render goes through
 * DrawOn, which updates the UI renderer, puts the overlay on top and hands the list to an output.
 * Snapshots draw the frame once more in Write and read the pixels back, on the run's own output if
 * it makes pixels and on an off-screen surface otherwise.
 */
#include "engine/render/RenderSystem.h"

#include <stdexcept>

#include "engine/console/Console.h"
#include "engine/player/Player.h"
#include "engine/render/Camera.h"
#include "engine/render/sdl/SurfaceOutput.h"
#include "engine/ui/Canvas.h"

namespace engine {

// previous_ takes the old current_ before the body replaces it, so the destructor can restore it.
RenderSystem::RenderSystem(Player& player, std::unique_ptr<RenderOutput> output)
    : previous_(current_), player_(player), output_(std::move(output)) {
  current_ = this;
  hooks_[0] = player_.AddPhaseHook(FramePhase::Input, [this] { Input(); });
  // Canvases follow the screen every frame, drawn or not: pointer tests depend on their place.
  hooks_[1] = player_.AddPhaseHook(FramePhase::Layout, [] {
    for (Canvas* canvas : Canvas::ActiveCanvases())
      canvas->FitToScreen();
  });
  hooks_[2] = player_.AddPhaseHook(FramePhase::Render, [this] { Render(); });
  // A run that ends by quitting from an end-of-frame routine still gets its last frame.
  player_.AddQuitHook([this] {
    // current_ is static and compared first, so final_ is read only while this system is the
    // current one.
    if (current_ == this && final_) {
      Write(output_->Draws() ? *output_ : Offscreen(), *final_);
      final_.reset();
    }
  });
}

RenderSystem::~RenderSystem() {
  for (const int id : hooks_) {
    if (id != 0) player_.RemovePhaseHook(id);
  }
  if (current_ == this) current_ = previous_;
}

// One request is held at a time: a second one before the next Render replaces the first path.
void RenderSystem::RequestSnapshot(std::string path) {
  pending_ = std::move(path);
}

void RenderSystem::SetFinalSnapshot(std::string path, int64_t lastFrame) {
  final_ = std::move(path);
  lastFrame_ = lastFrame;
}

// The surface is made on first use and then kept for later snapshots.
RenderOutput& RenderSystem::Offscreen() {
  if (!offscreen_) offscreen_ = std::make_unique<SurfaceOutput>();
  return *offscreen_;
}

void RenderSystem::Input() {
  output_->PumpEvents();
  if (output_->CloseRequested()) player_.Quit(0);
  int w = 0, h = 0;
  if (output_->PixelSize(w, h) &&
      (w != player_.ScreenValues().width || h != player_.ScreenValues().height)) {
    player_.ScreenValues().width = w;
    player_.ScreenValues().height = h;
  }
}

void RenderSystem::DrawOn(RenderOutput& output) {
  const int w = player_.ScreenValues().width;
  const int h = player_.ScreenValues().height;
  // Update must come before List, since it is what brings that list up to date for this size.
  ui_.Update(w, h);
  const Camera* main = Camera::Main();
  output.Draw(WithOverlay(ui_.List()), w, h, main != nullptr ? main->BackgroundColor() : clear_);
  // Counts draws, not frames of the run: a frame drawn on a window and then written to a file adds
  // two.
  ++framesDrawn_;
}

const DrawList& RenderSystem::WithOverlay(const DrawList& canvases) {
  if (!overlay_) return canvases;
  overlayList_.Clear();
  overlay_(overlayList_);
  if (overlayList_.batches.empty()) return canvases;
  // The canvases' list is kept as it is (it is reused while nothing changes): the frame draws a
  // copy with the overlay's batches after it.
  composed_ = canvases;
  const auto vertexBase = static_cast<uint32_t>(composed_.vertices.size());
  const auto indexBase = static_cast<uint32_t>(composed_.indices.size());
  composed_.vertices.insert(composed_.vertices.end(), overlayList_.vertices.begin(),
                            overlayList_.vertices.end());
  composed_.indices.insert(composed_.indices.end(), overlayList_.indices.begin(),
                           overlayList_.indices.end());
  for (DrawBatch batch : overlayList_.batches) {
    // Index values count from their batch's firstVertex, so they are copied unchanged and only the
    // batch starts move. After canvases with 8 vertices and 12 indices, an overlay batch at vertex
    // 4 and index 6 starts at vertex 12 and index 18.
    batch.firstVertex += vertexBase;
    batch.firstIndex += indexBase;
    composed_.batches.push_back(batch);
  }
  return composed_;
}

// A standard exception from drawing, reading or writing ends here as an error line, so a failed
// snapshot does not stop the run.
void RenderSystem::Write(RenderOutput& output, const std::string& path) {
  try {
    DrawOn(output);
    Snapshot snapshot;
    if (!output.ReadPixels(snapshot.rgba, snapshot.width, snapshot.height))
      throw std::runtime_error("the output has no pixels to read");
    snapshot.WritePng(path);
  } catch (const std::exception& e) {
    Console::LogError(std::string("snapshot '") + path + "' failed: " + e.what());
  }
}

void RenderSystem::Render() {
  ++frames_;
  // frames_ was just raised, so the first Render is frame 1 and the default lastFrame_ of -1 never
  // matches. A quit asked for after this test is left to the quit hook.
  const bool last = final_ && (player_.QuitRequested() || frames_ == lastFrame_);
  if (output_->Draws()) {
    DrawOn(*output_);
    output_->Present();
  }
  if (pending_) {
    Write(output_->Draws() ? *output_ : Offscreen(), *pending_);
    pending_.reset();
  }
  if (last) {
    Write(output_->Draws() ? *output_ : Offscreen(), *final_);
    final_.reset();
  }
}

// Uses the off-screen surface even when the run's own output draws, so the window's picture is
// left alone.
Snapshot RenderSystem::Capture() {
  RenderOutput& output = Offscreen();
  DrawOn(output);
  Snapshot snapshot;
  output.ReadPixels(snapshot.rgba, snapshot.width, snapshot.height);
  return snapshot;
}

}  // namespace engine
