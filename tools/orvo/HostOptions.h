#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/player/Application.h"

namespace orvo::host {

// The debugger's port when --debug names none.
inline constexpr int kDefaultDebugPort = 8172;

enum class Command { Run, Pack, HeapDiff, New, Help, Version };

// The parsed `orvo` command line.
struct HostOptions {
  Command command = Command::Help;
  std::string game = ".";  // the game folder
  bool headless = false;
  int64_t frames = -1;            // end after this many frames (exit 0); -1 runs until quit
  std::optional<double> fixedDt;  // virtual time with this step, never sleeping
  bool loose = false;             // loose-file mode instead of asset bundles
  engine::RuntimePlatform platform = engine::RuntimePlatform::DesktopEditor;
  std::string scene = "LaunchScene";
  std::string inputFile;    // --input: replayed by frame number
  std::string recordInput;  // --record-input: the window's input written by frame number
  int screenWidth = 0, screenHeight = 0;  // --screen WxH; 0: the design resolution
  std::string snapshot;                   // --snapshot FILE.png: the last frame
  std::string audio;         // "device" or "null"; empty: the device when windowed, else null
  std::string audioCapture;  // write what is mixed to this WAV file, on game time
  std::vector<std::string> scriptArgs;    // everything after "--"
  std::vector<std::string> packArgs;      // everything after "pack"
  std::vector<std::string> heapDiffArgs;  // everything after "heapdiff"
  std::vector<std::string> newArgs;       // everything after "new"
  // Script authors' tools (tools/orvo/DevTools.h).
  bool watch = false;            // reload changed scripts and assets at the frame boundary
  std::optional<int> debugPort;  // serve the debugger on 127.0.0.1 at this port (0: any)
  bool debugWait = false;        // wait for the debugger's client before running main
  std::string heapSnapshotFile;  // write a heap snapshot here when the run ends
};

// Throws std::invalid_argument with a message for the user on a bad command line.
HostOptions ParseHostOptions(const std::vector<std::string>& args);

const char* HostUsage();

}  // namespace orvo::host
