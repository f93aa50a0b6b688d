#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "orvo/HostOptions.h"

namespace orvo::host {

// The whole `orvo` program: parses the arguments (without the program name), runs the command
// and returns the exit code. Messages for the user go to out and err.
int RunHost(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Runs a game folder until it quits or has run the requested frames.
int RunGame(const HostOptions& options, std::ostream& err);

}  // namespace orvo::host
