/*
 * Stacks a window's controls downward. Each flow control asks Next for a rectangle, which turns
 * the window-relative cursor into a screen position and moves it on, and then hands its text, fill
 * or button to the Overlay. Text is measured with the overlay's painter first, because its height
 * decides how far the flow moves.
 */
#include "engine/imgui/OverlayWindow.h"

#include <algorithm>

#include "engine/imgui/Overlay.h"

namespace engine {

OverlayWindow::OverlayWindow(Overlay& overlay, int id, Rect rect)
    : overlay_(overlay),
      id_(id),
      rect_(rect),
      cursor_(overlay.Style().captionHeight + overlay.Style().padding) {}

// The next control's rectangle on the screen; the flow moves down past it.
Rect OverlayWindow::Next(float height) {
  const float pad = overlay_.Style().padding;
  // With the window at y 100, a caption of 30 and padding of 8, the first control lands at 138.
  const Rect r{rect_.x + pad, rect_.y + cursor_, std::max(0.0f, rect_.width - 2 * pad), height};
  cursor_ += height + overlay_.Style().spacing;
  return r;
}

void OverlayWindow::Label(std::string_view text) {
  const OverlayStyle& style = overlay_.Style();
  const float width = std::max(0.0f, rect_.width - 2 * style.padding);
  const Vector2 size = overlay_.Painter().MeasureText(text, style.textSize, width);
  overlay_.Text(Next(size.y), text, style.textSize, OverlayCommand::Align::TopLeft);
}

void OverlayWindow::TextArea(std::string_view text) {
  const OverlayStyle& style = overlay_.Style();
  // Two paddings on each side, one outside the box and one inside, so with a padding of 8 a
  // 200-pixel window wraps at 168.
  const float width = std::max(0.0f, rect_.width - 4 * style.padding);
  const Vector2 size = overlay_.Painter().MeasureText(text, style.textSize, width);
  const Rect box = Next(size.y + 2 * style.padding);
  overlay_.Fill(box, style.textArea);
  const Rect inner{box.x + style.padding, box.y + style.padding, width, size.y};
  overlay_.Text(inner, text, style.textSize, OverlayCommand::Align::TopLeft);
}

void OverlayWindow::Space(float pixels) {
  cursor_ += std::max(0.0f, pixels);
}

bool OverlayWindow::Button(std::string_view text) {
  // Controls are numbered by call order across both overloads, so leaving out a button renumbers
  // those after it.
  return overlay_.Button(id_, controls_++, Next(overlay_.Style().buttonHeight), text);
}

bool OverlayWindow::Button(Rect rect, std::string_view text) {
  const Rect onScreen{rect_.x + rect.x, rect_.y + rect.y, rect.width, rect.height};
  return overlay_.Button(id_, controls_++, onScreen, text);
}

}  // namespace engine
