#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/player/Application.h"

namespace orvo::host {

enum class Command { Run, Pack, Help, Version };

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
  int screenWidth = 0, screenHeight = 0;  // --screen WxH; 0: the design resolution
  std::string snapshot;                   // --snapshot FILE.png: the last frame
  std::string audio;         // "device" or "null"; empty: the device when windowed, else null
  std::string audioCapture;  // write what is mixed to this WAV file, on game time
  std::vector<std::string> scriptArgs;    // everything after "--"
  std::vector<std::string> packArgs;      // everything after "pack"
};

// Throws std::invalid_argument with a message for the user on a bad command line.
HostOptions ParseHostOptions(const std::vector<std::string>& args);

const char* HostUsage();

}  // namespace orvo::host
