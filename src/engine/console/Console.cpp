#include "engine/console/Console.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {
namespace {

std::mutex& SinkMutex() {
  static std::mutex mutex;
  return mutex;
}

Console::Sink& CurrentSink() {
  static Console::Sink sink;
  return sink;
}

}  // namespace

void Console::Log(std::string_view line) {
  Write(Kind::Message, line);
}
void Console::LogError(std::string_view line) {
  Write(Kind::Error, line);
}

void Console::SetSink(Sink sink) {
  std::lock_guard lock(SinkMutex());
  CurrentSink() = std::move(sink);
}

void Console::Write(Kind kind, std::string_view line) {
  // One lock for sink and streams keeps lines from different threads whole.
  std::lock_guard lock(SinkMutex());
  if (CurrentSink()) {
    CurrentSink()(kind, line);
    return;
  }
  std::FILE* out = kind == Kind::Error ? stderr : stdout;
  // Standard output is block-buffered when it goes to a pipe or a file; writing out what it
  // holds before an error keeps the lines in their order when both streams share one file.
  if (kind == Kind::Error) std::fflush(stdout);
  std::fwrite(line.data(), 1, line.size(), out);
  std::fputc('\n', out);
  if (kind == Kind::Error) std::fflush(out);
}

struct ConsoleCapture::State {
  mutable std::mutex mutex;
  std::vector<Line> lines;
};

ConsoleCapture::ConsoleCapture() : state_(std::make_shared<State>()) {
  Console::SetSink([state = state_](Console::Kind kind, std::string_view line) {
    std::lock_guard lock(state->mutex);
    state->lines.push_back({kind, std::string(line)});
  });
}

ConsoleCapture::~ConsoleCapture() {
  Console::SetSink({});
}

std::vector<ConsoleCapture::Line> ConsoleCapture::Lines() const {
  std::lock_guard lock(state_->mutex);
  return state_->lines;
}

std::vector<std::string> ConsoleCapture::Messages() const {
  std::vector<std::string> out;
  for (const Line& line : Lines()) {
    if (line.kind == Console::Kind::Message) out.push_back(line.text);
  }
  return out;
}

std::vector<std::string> ConsoleCapture::Errors() const {
  std::vector<std::string> out;
  for (const Line& line : Lines()) {
    if (line.kind == Console::Kind::Error) out.push_back(line.text);
  }
  return out;
}

bool ConsoleCapture::Contains(std::string_view fragment) const {
  for (const Line& line : Lines()) {
    if (line.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

void ConsoleCapture::Clear() {
  std::lock_guard lock(state_->mutex);
  state_->lines.clear();
}

}  // namespace engine
