#pragma once
#include <string>

#include "engine/math/Rect.h"
#include "engine/object/Behaviour.h"

// A modal message box: a title, a text and an "OK" button that hides it. Its state can be read
// back; it is drawn as an overlay window once the engine can draw. Main thread only.
class GUIMessageBox : public engine::Behaviour {
 public:
  void Show(std::string title, std::string content);
  // What pressing "OK" does.
  void Hide() { shown_ = false; }

  bool IsShown() const { return shown_; }
  const std::string& Title() const { return title_; }
  const std::string& Content() const { return content_; }

  // The overlay window for a screen of this size: 80% of its width and height, centred.
  static engine::Rect WindowRect(float screenWidth, float screenHeight);
  // The "OK" button, relative to the window: at 40% of the width minus 50 across and 80% of the
  // height minus 80 down, 100 wide and 60 high.
  static engine::Rect ButtonRect(float screenWidth, float screenHeight);

 private:
  bool shown_ = false;
  std::string title_;
  std::string content_;
};
