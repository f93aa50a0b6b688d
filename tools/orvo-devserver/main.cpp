// orvo-devserver: a local game server for development and tests (see --help).
#include <csignal>
#include <cstdio>
#include <iostream>

#include "DevServer.h"
#include "Options.h"

namespace {

// Gives the signal handler its way to the server, since a handler takes no context argument. It
// stays null for the load and help commands.
orvo::devserver::DevServer* running = nullptr;

void OnSignal(int) {
  if (running != nullptr) running->Stop();
}

}  // namespace

// Exit codes: 0 for success or help, 1 for a failed run or any failed load connection, 2 for a bad
// command line.
int main(int argc, char** argv) {
  using namespace orvo::devserver;
  Options options;
  try {
    options = ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::exception& e) {
    std::cerr << "orvo-devserver: " << e.what() << "\n";
    return 2;
  }
  if (options.command == Options::Command::Help) {
    std::cout << kUsage;
    return 0;
  }
  try {
    if (options.command == Options::Command::Load) {
      const LoadResult result = RunLoad(options.load);
      // A run measured as 0 seconds is divided by 1 instead, so the rate stays finite.
      std::cout << "orvo-devserver load: " << result.packets << " echoes over "
                << options.load.connections << " connections in " << result.seconds << " s ("
                << static_cast<uint64_t>(result.packets / (result.seconds > 0 ? result.seconds : 1))
                << " packets/s), " << result.errors << " failed connections\n";
      if (result.errors > 0) std::cerr << "orvo-devserver load: " << result.firstError << "\n";
      return result.errors > 0 ? 1 : 0;
    }
    DevServer server(options.server);
    server.Listen();
    // Set before the handlers are installed, so the first signal they catch already finds the
    // server.
    running = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::cout << "orvo-devserver listening on " << options.server.host << ":" << server.Port()
              << std::endl;
    server.Run();
    // Cleared while the server still exists; a later signal then does nothing.
    running = nullptr;
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "orvo-devserver: " << e.what() << "\n";
    return 1;
  }
}
