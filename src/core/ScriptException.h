#pragma once
#include <stdexcept>

namespace Orvo {

// An error a script-facing operation raises on bad arguments; the script host turns it into a
// Lua error with exactly this message.
class ScriptException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace Orvo
