#pragma once
#include <string>
#include <vector>

#include "DevServer.h"
#include "LoadDriver.h"

namespace orvo::devserver {

struct Options {
  enum class Command { Serve, Load, Help } command = Command::Serve;
  ServerSettings server;
  LoadSettings load;
};

// Parses the command line (without the program name). Throws std::invalid_argument with a
// message fit for the user.
Options ParseOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace orvo::devserver
