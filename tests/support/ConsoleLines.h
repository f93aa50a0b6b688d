#pragma once
#include <string>
#include <vector>

#include "engine/console/Console.h"

namespace orvo::test {

// The captured console's ordinary lines without the logger's time stamps ("<time> -- ").
std::vector<std::string> UnstampedLines(const engine::ConsoleCapture& console);

}  // namespace orvo::test
