/*
 * Turns lines of text into input events and back, and connects both directions to the event
 * system. Loading runs the whole text through Words and LineParser into ParseLine, which appends
 * events stamped with their frame; the first bad line ends the load with an exception. InputReplay
 * then holds the sorted list and posts what is due whenever the event system calls its source. The
 * other way, InputRecorder writes each event it is given through FormatInputEvent, in the commands
 * ParseLine reads.
 */
#include "engine/events/InputFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/events/EventSystem.h"

namespace engine {
namespace {

// A line's words, with the comment cut off.
std::vector<std::string_view> Words(std::string_view line) {
  if (const size_t hash = line.find('#'); hash != std::string_view::npos)
    line = line.substr(0, hash);
  // The words are views into the text, not copies, so the text must outlive them. A carriage
  // return counts as a blank, which lets files with Windows line ends parse the same.
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
      ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
      ++j;
    // Blanks at the end of the line leave j equal to i, and no empty word is added.
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// Typed access to the words of one line: 0 is the frame, 1 the command, and arguments start at 2.
// A reader returns a usable value or throws through Fail, so ParseLine needs no error paths.
// Except in Button, indexes are not checked, so the word count must be verified first.
class LineParser {
 public:
  LineParser(std::string_view file, size_t line, std::vector<std::string_view> words)
      : file_(file), line_(line), words_(std::move(words)) {}

  [[noreturn]] void Fail(const std::string& what) const {
    throw InputFileError(std::string(file_) + ":" + std::to_string(line_) + ": " + what);
  }
  size_t Count() const { return words_.size(); }
  std::string_view Word(size_t i) const { return words_[i]; }

  // `count` includes the frame and the command, so two arguments make 4. The message reads word 1,
  // which ParseInputFile has made sure exists.
  void Expect(size_t count, std::string_view usage) const {
    if (words_.size() != count)
      Fail("'" + std::string(words_[1]) + "' takes " + std::string(usage));
  }
  int64_t Integer(size_t i, std::string_view what) const {
    int64_t v = 0;
    const std::string_view w = words_[i];
    // The whole word must be used up: "12a" yields 12 but stops at the 'a' and is refused. A value
    // too large for 64 bits comes back as an error in `ec`.
    const auto r = std::from_chars(w.data(), w.data() + w.size(), v);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size())
      Fail(std::string(what) + " must be a whole number, not '" + std::string(w) + "'");
    return v;
  }
  float Number(size_t i, std::string_view what) const {
    // strtof needs a terminated string, which a view into the line is not, hence the copy. The
    // finite test refuses "inf" and "nan", which strtof accepts, and overflow such as "1e999".
    const std::string w(words_[i]);
    char* end = nullptr;
    const float v = std::strtof(w.c_str(), &end);
    if (w.empty() || end != w.c_str() + w.size() || !std::isfinite(v))
      Fail(std::string(what) + " must be a number, not '" + w + "'");
    return v;
  }
  Vector2 Point(size_t i) const { return {Number(i, "x"), Number(i + 1, "y")}; }
  PointerButton Button(size_t i) const {
    // The button is optional: "12 down 360 640" has four words, so index 4 is past the end and
    // means left.
    if (i >= words_.size()) return PointerButton::Left;
    const std::string_view w = words_[i];
    if (w == "left") return PointerButton::Left;
    if (w == "right") return PointerButton::Right;
    if (w == "middle") return PointerButton::Middle;
    Fail("unknown button '" + std::string(w) + "' (left, right or middle)");
  }
  Key KeyAt(size_t i) const {
    const Key key = KeyFromName(words_[i]);
    if (key == Key::Unknown) Fail("unknown key '" + std::string(words_[i]) + "'");
    return key;
  }

 private:
  std::string_view file_;
  size_t line_;
  std::vector<std::string_view> words_;
};

// The other fields keep their defaults, pointer id -1 among them, so mouse commands need not set
// it.
InputEvent Make(InputEvent::Type type) {
  InputEvent e;
  e.type = type;
  e.origin = InputEvent::Origin::File;
  return e;
}

// The events of one line (a click and a key are two).
void ParseLine(const LineParser& p, int64_t frame, std::vector<TimedInputEvent>& out) {
  using Type = InputEvent::Type;
  const std::string_view command = p.Word(1);
  const auto push = [&](const InputEvent& e) { out.push_back({frame, e}); };
  if (command == "move") {
    p.Expect(4, "x y");
    InputEvent e = Make(Type::PointerMove);
    e.position = p.Point(2);
    push(e);
  } else if (command == "down" || command == "up" || command == "click") {
    // Neither count fits at this point, so Expect(4) is certain to throw; it is called for its
    // message.
    if (p.Count() != 4 && p.Count() != 5) p.Expect(4, "x y [left|right|middle]");
    InputEvent e = Make(command == "up" ? Type::PointerUp : Type::PointerDown);
    e.position = p.Point(2);
    e.button = p.Button(4);
    push(e);
    // The list already holds a copy of the press, so `e` can be reused for the release at the same
    // point in the same frame.
    if (command == "click") {
      e.type = Type::PointerUp;
      push(e);
    }
  } else if (command == "scroll") {
    p.Expect(6, "x y dx dy");
    InputEvent e = Make(Type::Scroll);
    e.position = p.Point(2);
    e.scroll = {p.Number(4, "dx"), p.Number(5, "dy")};
    push(e);
  } else if (command == "touch-down" || command == "touch-move" || command == "touch-up") {
    p.Expect(5, "id x y");
    InputEvent e = Make(command == "touch-down" ? Type::PointerDown
                        : command == "touch-up" ? Type::PointerUp
                                                : Type::PointerMove);
    const int64_t id = p.Integer(2, "a touch id");
    // Checked before narrowing to int. A negative id must not get through, since IsTouch would
    // then take the event for the mouse's.
    if (id < 0 || id > 1000) p.Fail("a touch id must be 0..1000");
    e.pointerId = static_cast<int>(id);
    e.position = p.Point(3);
    push(e);
  } else if (command == "key" || command == "key-down" || command == "key-up") {
    p.Expect(3, "a key name");
    InputEvent e = Make(command == "key-up" ? Type::KeyUp : Type::KeyDown);
    e.key = p.KeyAt(2);
    push(e);
    if (command == "key") {
      e.type = Type::KeyUp;
      push(e);
    }
  } else {
    p.Fail("unknown command '" + std::string(command) +
           "' (move, down, up, click, scroll, touch-down, touch-move, touch-up, key, key-down, "
           "key-up)");
  }
}

// %g keeps six significant digits and drops trailing zeros: 360 gives "360" and 1234.5678 gives
// "1234.57".
std::string Number(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

// The names must match those LineParser::Button accepts, or a recording could not be replayed.
const char* ButtonName(PointerButton b) {
  switch (b) {
    case PointerButton::Right:
      return "right";
    case PointerButton::Middle:
      return "middle";
    default:
      return "left";
  }
}

}  // namespace

std::vector<TimedInputEvent> ParseInputFile(std::string_view text, std::string_view fileName) {
  std::vector<TimedInputEvent> events;
  size_t lineNumber = 0;
  size_t start = 0;
  // With `<=`, the empty rest after a final line break is visited too and skipped as blank;
  // `start` then passes the size and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Blank and comment lines count as well, so that errors show the line number an editor does.
    ++lineNumber;
    auto words = Words(text.substr(start, end - start));
    // Advanced before the blank-line `continue`, which would otherwise loop on the same line
    // forever.
    start = end + 1;
    if (words.empty()) continue;
    const LineParser p(fileName, lineNumber, std::move(words));
    if (p.Count() < 2) p.Fail("a line is '<frame> <command> <arguments>'");
    const int64_t frame = p.Integer(0, "the frame");
    if (frame < 1) p.Fail("frames count from 1");
    ParseLine(p, frame, events);
  }
  // Events keep the file's order within a frame.
  std::stable_sort(
      events.begin(), events.end(),
      [](const TimedInputEvent& a, const TimedInputEvent& b) { return a.frame < b.frame; });
  return events;
}

std::vector<TimedInputEvent> LoadInputFile(const std::string& path) {
  // Binary mode hands over the bytes unchanged; Words deals with carriage returns itself.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw InputFileError("cannot read the input file '" + path + "'");
  std::ostringstream text;
  text << in.rdbuf();
  return ParseInputFile(text.str(), path);
}

// Gives a line ParseLine can read back: touch 0 pressed at (100, 200) in frame 50 becomes "50
// touch-down 0 100 200". A click or a key stroke comes out as two lines, because an event is one
// half of it.
std::string FormatInputEvent(int64_t frame, const InputEvent& e) {
  using Type = InputEvent::Type;
  const std::string at = Number(e.position.x) + " " + Number(e.position.y);
  std::string line = std::to_string(frame) + " ";
  const bool touch = e.IsTouch();
  switch (e.type) {
    case Type::PointerMove:
      line += touch ? "touch-move " + std::to_string(e.pointerId) + " " + at : "move " + at;
      break;
    case Type::PointerDown:
    case Type::PointerUp: {
      const bool down = e.type == Type::PointerDown;
      if (touch) {
        line += std::string(down ? "touch-down " : "touch-up ") + std::to_string(e.pointerId) +
                " " + at;
      } else {
        line += std::string(down ? "down " : "up ") + at;
        // Left is omitted because the parser reads a missing button as left.
        if (e.button != PointerButton::Left) line += std::string(" ") + ButtonName(e.button);
      }
      break;
    }
    case Type::Scroll:
      line += "scroll " + at + " " + Number(e.scroll.x) + " " + Number(e.scroll.y);
      break;
    case Type::KeyDown:
      line += "key-down " + std::string(KeyName(e.key));
      break;
    case Type::KeyUp:
      line += "key-up " + std::string(KeyName(e.key));
      break;
  }
  return line;
}

// The events must be in frame order, as ParseInputFile returns them, because Feed stops at the
// first one that lies ahead.
InputReplay::InputReplay(std::vector<TimedInputEvent> events) : events_(std::move(events)) {}

void InputReplay::Feed(EventSystem& system, int64_t frame) {
  // `next_` only moves forward, so an event is posted once. With events at frames 10 and 12, a
  // first call for frame 12 posts both.
  while (next_ < events_.size() && events_[next_].frame <= frame)
    system.Post(events_[next_++].event);
}

InputRecorder::InputRecorder(const std::string& path) : out_(path, std::ios::trunc), path_(path) {
  if (!out_) throw InputFileError("cannot create the input recording '" + path + "'");
  // The leading '#' makes this line a comment to the parser, so a recording replays as it stands.
  out_ << "# input recorded by orvo run --record-input: <frame> <command> <arguments>\n";
  out_.flush();
}

void InputRecorder::Record(int64_t frame, const InputEvent& event) {
  if (event.key == Key::Unknown &&
      (event.type == InputEvent::Type::KeyDown || event.type == InputEvent::Type::KeyUp))
    return;  // a key without a name here cannot be replayed
  out_ << FormatInputEvent(frame, event) << '\n';
  out_.flush();
}

// Needs a current Player, without which EventSystem::Current throws. The replay file is parsed
// before its source is set, so a bad file leaves the source as it was.
void InstallInputFiles(const std::string& replayPath, const std::string& recordPath) {
  EventSystem& system = EventSystem::Current();
  if (!replayPath.empty()) {
    auto replay = std::make_shared<InputReplay>(LoadInputFile(replayPath));
    // The lambda shares ownership of the replay, which keeps it and its position alive as long as
    // the source is set. The system is captured by reference, and it is the system itself that
    // stores the lambda.
    system.SetSource([replay, &system](int64_t frame) { replay->Feed(system, frame); });
  }
  if (!recordPath.empty()) {
    // Held by shared_ptr because std::function needs a copyable target and the recorder's output
    // stream cannot be copied.
    auto recorder = std::make_shared<InputRecorder>(recordPath);
    system.SetRecorder(
        [recorder](int64_t frame, const InputEvent& event) { recorder->Record(frame, event); });
  }
}

}  // namespace engine
