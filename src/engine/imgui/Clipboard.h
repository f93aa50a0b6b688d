#pragma once
#include <string>

namespace engine {

// The desktop's clipboard (SDL's): needs a window, so a headless run has none. Both return
// false (and change nothing) when there is no clipboard to reach.
bool SetClipboardText(const std::string& text);
bool GetClipboardText(std::string& text);

}  // namespace engine
