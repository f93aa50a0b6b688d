#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace orvo::pack {

// `orvo pack <game> [--help]`: builds the game's bundle files. `args` are the arguments after
// "pack". What was done goes to `out`, problems to `err`. Exit code 0 on success, 1 when the
// build failed (nothing is changed then), 2 for a bad command line or game folder.
int RunPackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

const char* PackUsage();

}  // namespace orvo::pack
