#pragma once
#include <string>

#include "engine/math/Rect.h"
#include "engine/object/Behaviour.h"

namespace engine {
class Overlay;
}

// A modal message box: a title, a text and an "OK" button that hides it. While shown (and the
// component live) it is the overlay window 0, captioned with the title: the text in a text
// area, 10 pixels of space, then the button. Main thread only.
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

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  void OnGui(engine::Overlay& gui);

  int gui_ = 0;
  bool shown_ = false;
  std::string title_;
  std::string content_;
};
