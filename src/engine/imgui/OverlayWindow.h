#pragma once
#include <string_view>

#include "engine/math/Rect.h"

namespace engine {

class Overlay;

// The contents of one overlay window while its gui function lays it out: controls flow down
// from below the caption, each as wide as the window less its padding; a button may also be
// placed at a rectangle of its own. Only valid inside Overlay::Window's contents function.
class OverlayWindow {
 public:
  OverlayWindow(Overlay& overlay, int id, Rect rect);

  // The window on the screen (origin top-left).
  Rect GetRect() const { return rect_; }
  // Where the next laid-out control goes, relative to the window's top-left corner.
  float Cursor() const { return cursor_; }

  // A line (or lines) of text.
  void Label(std::string_view text);
  // Text in a dark box, wrapped to the window's width; taller text is cut off at the window's
  // bottom edge.
  void TextArea(std::string_view text);
  // Empty space of this many pixels.
  void Space(float pixels);
  // A button across the window's width; true in the pass in which it was pressed.
  bool Button(std::string_view text);
  // A button at `rect`, relative to the window's top-left corner (it takes no room in the flow).
  bool Button(Rect rect, std::string_view text);

 private:
  Rect Next(float height);

  Overlay& overlay_;
  int id_;
  Rect rect_;
  float cursor_;
  int controls_ = 0;
};

}  // namespace engine
