#pragma once
#include <stdexcept>
#include <string>

namespace orvo::lua {

// A Lua error that reached C++: a failed chunk, a failed call of a held function or callback.
// what() is the message followed by a line break and the Lua stack trace; the two parts are
// also kept apart for callers that log them in their own form.
class ScriptError : public std::runtime_error {
 public:
  ScriptError(std::string message, std::string traceback)
      : std::runtime_error(traceback.empty() ? message : message + "\n" + traceback),
        message_(std::move(message)),
        traceback_(std::move(traceback)) {}

  const std::string& Message() const { return message_; }
  const std::string& Traceback() const { return traceback_; }

 private:
  std::string message_;
  std::string traceback_;
};

}  // namespace orvo::lua
