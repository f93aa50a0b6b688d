#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/events/InputEvent.h"

namespace engine {

class EventSystem;

// A bad line of an input file: "<file>:<line>: <what>".
class InputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TimedInputEvent {
  int64_t frame = 0;
  InputEvent event;
};

// The input file: one event per line, "<frame> <command> <arguments>", '#' to the end of a line
// is a comment (docs/InputFiles.md has the whole format):
//   10 move 360 640            12 down 360 640 [left|right|middle]    14 up 360 640
//   20 click 360 640           30 scroll 360 640 0 -1                 40 key Escape
//   50 touch-down 0 100 200    51 touch-move 0 120 200                52 touch-up 0 120 200
//   60 key-down Return         61 key-up Return
// Frames count from 1 (the first frame of the run); positions are screen pixels with the
// origin at the bottom-left corner. Events keep the file's order within a frame.
std::vector<TimedInputEvent> ParseInputFile(std::string_view text, std::string_view fileName);
// Reads and parses a file; InputFileError when it cannot be read.
std::vector<TimedInputEvent> LoadInputFile(const std::string& path);
// One line of the format (without the line break).
std::string FormatInputEvent(int64_t frame, const InputEvent& event);

// Replays parsed events into the event system, each in the Input phase of its frame.
class InputReplay {
 public:
  explicit InputReplay(std::vector<TimedInputEvent> events);
  // Posts the events of `frame` (and any earlier one not yet posted).
  void Feed(EventSystem& system, int64_t frame);
  bool Done() const { return next_ >= events_.size(); }

 private:
  std::vector<TimedInputEvent> events_;
  size_t next_ = 0;
};

// Writes device events to a file in the input-file format as they are delivered, flushing
// every line so that a run that is killed keeps what it recorded.
class InputRecorder {
 public:
  // Throws InputFileError when the file cannot be created.
  explicit InputRecorder(const std::string& path);
  void Record(int64_t frame, const InputEvent& event);

 private:
  std::ofstream out_;
  std::string path_;
};

// Installs the replay and the recording of a run on the current Player's event system (either
// path may be empty). Throws InputFileError for an unreadable or bad file.
void InstallInputFiles(const std::string& replayPath, const std::string& recordPath);

}  // namespace engine
