#include "engine/imgui/ErrorWindow.h"

#include <algorithm>

#include "engine/imgui/Clipboard.h"
#include "engine/imgui/Overlay.h"
#include "engine/imgui/OverlayWindow.h"

namespace engine {

ErrorWindow::ErrorWindow(Overlay& overlay)
    : overlay_(&overlay), gui_(overlay.AddGui([this](Overlay& gui) { OnGui(gui); })) {}

ErrorWindow::~ErrorWindow() {
  // The overlay goes with its Player; only a live one is told.
  if (Overlay::Find() == overlay_) overlay_->RemoveGui(gui_);
}

void ErrorWindow::Add(const std::string& error) {
  ++count_;
  shown_ = true;
  copied_ = false;
  // An error that repeats (one raised every frame) is one entry, moved to the front.
  auto same = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return e.text == error; });
  Entry entry = same != entries_.end() ? std::move(*same) : Entry{error, 0};
  if (same != entries_.end()) entries_.erase(same);
  ++entry.times;
  entries_.push_back(std::move(entry));
  if (entries_.size() > kMaxKept) entries_.erase(entries_.begin());
  text_.clear();
  for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
    if (!text_.empty()) text_ += "\n\n";
    if (e->times > 1) text_ += "(" + std::to_string(e->times) + " times) ";
    text_ += e->text;
  }
}

void ErrorWindow::OnGui(Overlay& gui) {
  if (!shown_) return;
  const ScreenState& screen = Player::Current()->ScreenValues();
  const auto w = static_cast<float>(screen.width), h = static_cast<float>(screen.height);
  const Rect rect{w * 0.05f, h * 0.05f, w * 0.9f, h * 0.6f};
  const std::string caption =
      count_ == 1 ? std::string("Error") : std::to_string(count_) + " errors";
  gui.Window(kWindowId, rect, caption, [&](OverlayWindow& window) {
    window.TextArea(Text());
    // The buttons sit along the bottom edge, above a long text that is cut off there.
    const OverlayStyle& style = gui.Style();
    const float width = (rect.width - 3 * style.padding) / 2;
    const float top = rect.height - style.padding - style.buttonHeight;
    if (window.Button({style.padding, top, width, style.buttonHeight},
                      copied_ ? "Copied" : "Copy to clipboard")) {
      copied_ = SetClipboardText(Text());
    }
    if (window.Button({2 * style.padding + width, top, width, style.buttonHeight}, "Close"))
      shown_ = false;
  });
}

}  // namespace engine
