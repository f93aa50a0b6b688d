#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace orvo::test {

struct HostResult {
  int code = -1;
  std::string output;  // standard output and standard error, in one stream as a user sees them
};

// Runs the built `orvo` program with the given arguments and waits for it; a program that is
// not built is a test failure, not a silent exit code.
inline HostResult RunOrvo(const std::string& args) {
  const std::filesystem::path program = std::filesystem::path(ORVO_BIN_DIR) / "orvo";
  if (!std::filesystem::exists(program)) {
    ADD_FAILURE() << "the host program is not built: " << program;
    return {};
  }
  const std::string command = std::string(ORVO_BIN_DIR) + "/orvo " + args + " 2>&1";
  HostResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.output.append(buffer.data(), n);
  const int status = pclose(pipe);
  result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace orvo::test
