#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/events/EventSystem.h"
#include "engine/imgui/Overlay.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Snapshot.h"
#include "engine/render/null/NullOutput.h"
#include "support/TestPlayer.h"

namespace orvo::test {

// A Player on virtual time with a screen of the given size and a render system that draws
// off-screen on request; pointer input is posted in screen pixels from the top-left, as the
// overlay lays out.
class OverlayFixture {
 public:
  explicit OverlayFixture(int width = 360, int height = 640) {
    player->ScreenValues().width = width;
    player->ScreenValues().height = height;
    render = std::make_unique<engine::RenderSystem>(player.Get(),
                                                    std::make_unique<engine::NullOutput>());
  }

  void Pointer(engine::InputEvent::Type type, float x, float y, int id = -1) {
    engine::InputEvent e;
    e.type = type;
    e.pointerId = id;
    e.position = {x, static_cast<float>(player->ScreenValues().height) - y};
    engine::EventSystem::Current().Post(e);
  }
  // A press and a release at (x, y) from the top-left, delivered in the next frame.
  void Click(float x, float y) {
    Pointer(engine::InputEvent::Type::PointerDown, x, y);
    Pointer(engine::InputEvent::Type::PointerUp, x, y);
  }

  TestPlayer player;
  std::unique_ptr<engine::RenderSystem> render;
};

// Compares a capture with the stored picture tests/imgui/references/<name>.png;
// ORVO_UPDATE_REFERENCES=1 writes the capture there instead (after a deliberate change).
inline void ExpectMatchesReference(const engine::Snapshot& frame, const std::string& name) {
  const auto path =
      std::filesystem::path(ORVO_SOURCE_DIR) / "tests/imgui/references" / (name + ".png");
  if (const char* update = std::getenv("ORVO_UPDATE_REFERENCES"); update && *update == '1') {
    frame.WritePng(path.string());
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  const engine::Snapshot reference = engine::Snapshot::ReadPng(path.string());
  ASSERT_EQ(frame.width, reference.width);
  ASSERT_EQ(frame.height, reference.height);
  // Glyph edges may differ by a few levels from one FreeType build to another.
  EXPECT_LE(frame.CountDifferences(reference, 8), size_t(frame.width * frame.height / 1000))
      << name;
}

}  // namespace orvo::test
