/*
 * Draws the box from a callback registered with the overlay while the component is enabled. Show
 * only stores the texts and sets a flag, which OnGui reads on each pass, so a second Show replaces
 * the first.
 */
#include "core/GUIMessageBox.h"

#include "engine/imgui/Overlay.h"
#include "engine/imgui/OverlayWindow.h"
#include "engine/player/Screen.h"

void GUIMessageBox::Show(std::string title, std::string content) {
  title_ = std::move(title);
  content_ = std::move(content);
  shown_ = true;
}

engine::Rect GUIMessageBox::WindowRect(float screenWidth, float screenHeight) {
  return {screenWidth * 0.1f, screenHeight * 0.1f, screenWidth * 0.8f, screenHeight * 0.8f};
}

engine::Rect GUIMessageBox::ButtonRect(float screenWidth, float screenHeight) {
  // On a 1000 by 600 screen this gives x 350 and y 400, centred across the 800 wide window.
  return {screenWidth * 0.4f - 50, screenHeight * 0.8f - 80, 100, 60};
}

void GUIMessageBox::OnEnable() {
  gui_ = engine::Overlay::Current().AddGui([this](engine::Overlay& gui) { OnGui(gui); });
}

void GUIMessageBox::OnDisable() {
  // Uses Find and tests the result, as the overlay may already be gone at shutdown.
  if (engine::Overlay* overlay = engine::Overlay::Find()) overlay->RemoveGui(gui_);
  gui_ = 0;
}

void GUIMessageBox::OnGui(engine::Overlay& gui) {
  if (!shown_) return;
  const auto w = static_cast<float>(engine::Screen::Width());
  const auto h = static_cast<float>(engine::Screen::Height());
  gui.Window(0, WindowRect(w, h), title_, [this, w, h](engine::OverlayWindow& window) {
    window.TextArea(content_);
    window.Space(10);
    if (window.Button(ButtonRect(w, h), "OK")) Hide();
  });
}
