/*
 * Copies a captured console's messages in order, dropping the text up to and including the first "
 * -- ".
 */
#include "support/ConsoleLines.h"

namespace orvo::test {

std::vector<std::string> UnstampedLines(const engine::ConsoleCapture& console) {
  std::vector<std::string> lines;
  for (const std::string& line : console.Messages()) {
    const size_t stamp = line.find(" -- ");
    // The 4 skips the separator itself; a line without one is kept whole.
    lines.push_back(stamp == std::string::npos ? line : line.substr(stamp + 4));
  }
  return lines;
}

}  // namespace orvo::test
