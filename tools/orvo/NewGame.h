#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace orvo::host {

// `orvo new <folder> [--help]`: writes a starter game that runs at once (`orvo run <folder>`):
// Assets/Lua/main.lua, a template with a sprite (a real PNG) and a text, a .gitignore for the
// writable folder and built bundles, and a short README. The folder may exist only if it is
// empty. Returns the exit code: 0, or 2 for bad use, a folder that is not empty or a failed
// write (after which nothing it wrote is left behind).
int RunNewCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace orvo::host
