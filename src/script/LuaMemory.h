#pragma once
#include <cstddef>
#include <optional>
#include <string>

namespace Orvo {

// Leak-check reports for scripts. `data` is the checker's record of the LuaManager's
// environment: references held by C++ plus proxies whose object is gone, and the heap size.
class LuaMemory {
 public:
  struct Record {
    size_t potentialLeakCount = 0;
    size_t totalMemory = 0;
  };
  static inline std::optional<Record> data;

  // Starts a check and logs "start, PotentialLeakCount:<count>".
  static void start();
  // Checks again and logs "total, PotentialLeakCount:<count>, TotalMemory:<bytes>".
  // Throws std::logic_error when start has not run.
  static void total();
  // Logs "snapshot:" and the checker's report (at most 10 levels deep), one entry per line.
  // Throws std::logic_error when start has not run.
  static void snapshot();
  // Writes a heap snapshot of the environment as JSON (orvo::lua::WriteHeapSnapshot) to `path`
  // (a relative path is taken in the writable folder, ConfigManager.WriteablePathRoot), logs
  // "heap snapshot: <file> (<n> objects, <bytes> bytes)" and returns the file's full path.
  // Throws std::runtime_error when it cannot be written.
  static std::string WriteHeapSnapshot(const std::string& path);
};

}  // namespace Orvo
