/*
 * Turns the argument list into a HostOptions and holds the usage text. ParseHostOptions looks at
 * the first word: pack, new and heapdiff get their remaining arguments unparsed, while run goes
 * through ParseRun, which walks the list once with a shared index. Small helpers each check one
 * kind of value and throw std::invalid_argument with a message for the user, so a bad value ends
 * parsing at once.
 */
#include "orvo/HostOptions.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace orvo::host {
namespace {

// Moves the caller's index onto the value, so the loop's own step then passes it. The next
// argument is taken whatever it looks like: "--scene --loose" asks for a scene named "--loose".
std::string Value(const std::vector<std::string>& args, size_t& i) {
  if (i + 1 >= args.size()) throw std::invalid_argument(args[i] + " needs a value");
  return args[++i];
}

// The whole text must be the number: "12a" stops at the a and is refused, as are an empty text and
// a value too large for 64 bits. A negative count is refused too, although -1 is the field's own
// default for no limit.
int64_t ParseFrames(const std::string& text) {
  int64_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0) {
    throw std::invalid_argument("--frames needs a whole number of frames, not '" + text + "'");
  }
  return value;
}

double ParseStep(const std::string& text) {
  size_t used = 0;
  double value = 0;
  try {
    value = std::stod(text, &used);
  } catch (const std::exception&) {
    // stod throws for text that is no number or is out of range. Zero then differs from the size
    // of any text but the empty one, and that one fails on its value of 0.
    used = 0;
  }
  // Comparing the used length refuses trailing text such as "0.02s", and isfinite refuses "nan"
  // and "inf", which stod accepts.
  if (used != text.size() || !std::isfinite(value) || value <= 0 || value > 10) {
    throw std::invalid_argument("--fixed-dt needs a step in seconds (0 < S <= 10), not '" + text +
                                "'");
  }
  return value;
}

// "WxH" with both sides 1..16384.
void ParseScreen(const std::string& text, HostOptions& options) {
  const size_t x = text.find('x');
  int w = 0, h = 0;
  const auto whole = [](const std::string& part, int& out) {
    const auto r = std::from_chars(part.data(), part.data() + part.size(), out);
    return !part.empty() && r.ec == std::errc() && r.ptr == part.data() + part.size() && out > 0 &&
           out <= 16384;
  };
  // The test for npos must come first: without an x, both substr calls would return the whole
  // text, and "720" would pass as 720x720. A second x fails as well, since "720x12x8" leaves
  // "12x8" as the height.
  if (x == std::string::npos || !whole(text.substr(0, x), w) || !whole(text.substr(x + 1), h)) {
    throw std::invalid_argument("--screen needs WIDTHxHEIGHT in pixels (1..16384), not '" + text +
                                "'");
  }
  // Both sides are stored together, so a width above 0 implies a height above 0; StartRendering
  // tests just the width.
  options.screenWidth = w;
  options.screenHeight = h;
}

// A value after --debug that starts with a digit is its port; anything else is the next option
// or the game folder.
bool IsPortLike(const std::string& text) {
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

// Called for text that starts with a digit, so the checks that matter here are trailing
// characters, as in "8172a", and numbers above 65535.
int ParsePort(const std::string& text) {
  int value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || value < 0 ||
      value > 65535) {
    throw std::invalid_argument("--debug needs a port 0..65535 (0 picks a free one), not '" + text +
                                "'");
  }
  return value;
}

// Options may come before or after the game folder, and a repeated one overwrites the earlier
// value. Parsing stops at "--" or at a help option, so mistakes after those are not reported,
// while mistakes before them are.
void ParseRun(const std::vector<std::string>& args, size_t i, HostOptions& options) {
  bool haveGame = false;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      // The cast avoids mixing signed and unsigned in the iterator arithmetic. With "--" as the
      // last argument the range is empty.
      options.scriptArgs.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      return;
    }
    if (a == "--headless") {
      options.headless = true;
    } else if (a == "--loose") {
      options.loose = true;
    } else if (a == "--frames") {
      options.frames = ParseFrames(Value(args, i));
    } else if (a == "--fixed-dt") {
      options.fixedDt = ParseStep(Value(args, i));
    } else if (a == "--platform") {
      const std::string name = Value(args, i);
      const auto platform = engine::Application::ParsePlatform(name);
      if (!platform) {
        throw std::invalid_argument("unknown platform '" + name +
                                    "' (choose editor, android, ios or linux)");
      }
      options.platform = *platform;
    } else if (a == "--scene") {
      options.scene = Value(args, i);
      if (options.scene.empty()) throw std::invalid_argument("--scene needs a scene name");
    } else if (a == "--screen") {
      ParseScreen(Value(args, i), options);
    } else if (a == "--snapshot") {
      options.snapshot = Value(args, i);
      if (options.snapshot.empty()) throw std::invalid_argument("--snapshot needs a file name");
    } else if (a == "--input" || a == "--record-input") {
      // A reference to the chosen field lets both options share the reading and the check.
      std::string& path = a == "--input" ? options.inputFile : options.recordInput;
      path = Value(args, i);
      if (path.empty()) throw std::invalid_argument(a + " needs a file");
    } else if (a == "--audio") {
      options.audio = Value(args, i);
      if (options.audio != "device" && options.audio != "null") {
        throw std::invalid_argument("--audio takes device or null, not '" + options.audio + "'");
      }
    } else if (a == "--audio-capture") {
      options.audioCapture = Value(args, i);
      if (options.audioCapture.empty()) throw std::invalid_argument("--audio-capture needs a file");
    } else if (a == "--watch") {
      options.watch = true;
    } else if (a == "--debug") {
      options.debugPort = kDefaultDebugPort;
      // Looks ahead without moving the index, which advances only when the next argument is taken
      // as the port. In "--debug 9000 game" the port is 9000; in "--debug game" the default stays
      // and game is read as the folder on the next turn.
      if (i + 1 < args.size() && IsPortLike(args[i + 1])) options.debugPort = ParsePort(args[++i]);
    } else if (a == "--debug-wait") {
      options.debugWait = true;
      // Fills in the default only when no port is set, so "--debug 9000 --debug-wait" keeps 9000.
      // In the opposite order --debug sets its own port afterwards.
      if (!options.debugPort) options.debugPort = kDefaultDebugPort;
    } else if (a == "--heap-snapshot") {
      options.heapSnapshotFile = Value(args, i);
      if (options.heapSnapshotFile.empty())
        throw std::invalid_argument("--heap-snapshot needs a file name");
    } else if (a == "--help" || a == "-h") {
      // Replaces the Run command set by the caller, so "orvo run --help" prints the usage and
      // starts no game.
      options.command = Command::Help;
      return;
    } else if (!a.empty() && a[0] == '-') {
      throw std::invalid_argument("unknown option '" + a + "' for run");
    } else if (!haveGame) {
      // Tracked by a flag because the field already holds "." as its default and cannot show
      // whether a folder was given.
      options.game = a;
      haveGame = true;
    } else {
      throw std::invalid_argument("run takes one game folder; '" + a + "' is one too many");
    }
  }
}

}  // namespace

HostOptions ParseHostOptions(const std::vector<std::string>& args) {
  HostOptions options;
  // Command::Help is the default, so returning the options untouched prints the usage.
  if (args.empty()) return options;
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") return options;
  if (first == "--version" || first == "-V") {
    options.command = Command::Version;
    return options;
  }
  if (first == "run") {
    options.command = Command::Run;
    ParseRun(args, 1, options);
    return options;
  }
  if (first == "pack") {
    options.command = Command::Pack;
    // The list is known not to be empty here, so begin() + 1 is valid; with nothing after the
    // command the result is an empty list.
    options.packArgs.assign(args.begin() + 1, args.end());
    return options;
  }
  if (first == "new") {
    options.command = Command::New;
    options.newArgs.assign(args.begin() + 1, args.end());
    return options;
  }
  if (first == "heapdiff") {
    options.command = Command::HeapDiff;
    options.heapDiffArgs.assign(args.begin() + 1, args.end());
    return options;
  }
  throw std::invalid_argument("unknown command '" + first + "' (try 'orvo --help')");
}

// Returns a string literal, which lives as long as the program. The defaults it states, such as
// port 8172 and LaunchScene, are plain text and must be changed along with HostOptions.
const char* HostUsage() {
  return R"(Usage:
  orvo run [<game>] [options] [-- script args...]
  orvo pack <game> [--list] [--help]
  orvo heapdiff <before.json> <after.json> [--top N | --all]
  orvo new <folder>
  orvo --help | --version

Runs a Lua-scripted game from its game folder (a folder holding Assets/; the current folder
when none is given), builds its bundle files, compares two heap snapshots, or writes a starter
game into a new or empty folder (`orvo new my-game && orvo run my-game`).

Options of run:
  --headless          no window (tests, bots, servers); nothing is drawn unless a snapshot
                      is asked for
  --screen WxH        the screen size in pixels (default 720x1280, the design resolution,
                      which a window scales down to fit the display)
  --snapshot FILE     write the last frame as a PNG (drawn off-screen when headless)
  --frames N          end after N frames with exit code 0
  --fixed-dt S        virtual time: every frame advances S seconds, nothing sleeps
  --loose             loose-file mode: scripts and descriptors from Assets/Lua, Assets/Protobuf
  --platform NAME     present another platform: editor (default), android, ios, linux;
                      android runs the game's Android/activity.jar (class GameActivity) in a
                      JVM, or a stand-in activity that logs each call
  --scene NAME        the scene to start in (default LaunchScene)
  --input FILE        replay pointer, touch and key input from FILE by frame number
                      (docs/InputFiles.md; with --fixed-dt a replay is repeatable)
  --record-input FILE write the window's input to FILE in the same format
  --audio OUT         sound output: device (the sound card) or null (silent, keeps time);
                      default: the device in a window, null when headless
  --audio-capture F   write everything the game plays to the WAV file F, following game time
                      from 0 (with --fixed-dt the same run writes the same file)
  --watch             reload changed scripts, sprites and text assets between frames
                      (loose-file mode)
  --debug [PORT]      serve the debugger (Debug Adapter Protocol) on 127.0.0.1:PORT
                      (default 8172; 0 picks a free port, printed on standard error)
  --debug-wait        wait for the editor to connect before running main (implies --debug)
  --heap-snapshot F   write a heap snapshot (JSON) to F when the run ends
  -- args...          handed to the scripts as the global table arg

A run opens a window titled with the game's name when a display is there (closing it ends the
run with 0), and runs headless otherwise. Scripts can write a snapshot of the current frame with
Engine.Screen.WriteSnapshot(path).

Exit codes: 0 a normal end (also after --frames), the code given to Application.Quit(code)
(0..255; any other code gives 1), 1 a script or boot error in a headless run, 2 a bad command line or an unusable game folder,
128+N when ended by signal N.
)";
}

}  // namespace orvo::host
