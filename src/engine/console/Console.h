#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine console: ordinary lines go to standard output, errors to standard error.
// Callable from any thread; each line is written whole, and lines keep their order when both
// streams go to one file. A sink installed with SetSink receives
// every line instead of the standard streams (tests capture the console this way).
class Console {
 public:
  enum class Kind { Message, Error };
  using Sink = std::function<void(Kind, std::string_view)>;

  static void Log(std::string_view line);
  static void LogError(std::string_view line);

  // Replaces the sink; an empty sink restores the standard streams.
  static void SetSink(Sink sink);

 private:
  static void Write(Kind kind, std::string_view line);
};

// Captures the console for the lifetime of the object (tests). Not thread-safe to read while
// other threads log; read after they have stopped.
class ConsoleCapture {
 public:
  ConsoleCapture();
  ~ConsoleCapture();
  ConsoleCapture(const ConsoleCapture&) = delete;
  ConsoleCapture& operator=(const ConsoleCapture&) = delete;

  struct Line {
    Console::Kind kind;
    std::string text;
  };
  std::vector<Line> Lines() const;
  std::vector<std::string> Messages() const;
  std::vector<std::string> Errors() const;
  bool Contains(std::string_view fragment) const;
  void Clear();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace engine
