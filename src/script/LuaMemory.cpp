/*
 * Measures what the script environment holds, for leak hunting. start stores a record in `data`;
 * total and snapshot throw until one exists, and total replaces it. WriteHeapSnapshot needs no
 * record, but like the others it throws when LuaManager has no environment.
 */
#include "script/LuaMemory.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/Paths.h"
#include "lua/HeapSnapshot.h"
#include "lua/LuaState.h"
#include "script/LuaManager.h"

namespace Orvo {
namespace {

orvo::lua::LuaState& Environment() {
  orvo::lua::LuaState* env = LuaManager::Instance()->GetLuaEnv();
  if (env == nullptr) throw std::logic_error("LuaMemory: there is no script environment");
  return *env;
}

LuaMemory::Record Check(orvo::lua::LuaState& env) {
  LuaMemory::Record record;
  // Adds two kinds of reference: 12 held and 3 dead proxies give 15.
  record.potentialLeakCount = env.HeldReferenceCount() + env.DeadProxyCount();
  record.totalMemory = env.HeapBytes();
  return record;
}

void RequireStart(const char* operation) {
  if (!LuaMemory::data) {
    throw std::logic_error(std::string("LuaMemory.") + operation + " needs LuaMemory.start first");
  }
}

}  // namespace

void LuaMemory::start() {
  data = Check(Environment());
  Logger::Log("start, PotentialLeakCount:" + std::to_string(data->potentialLeakCount));
}

void LuaMemory::total() {
  RequireStart("total");
  // Overwrites the record from start, so growth has to be read by comparing the logged lines.
  data = Check(Environment());
  Logger::Log("total, PotentialLeakCount:" + std::to_string(data->potentialLeakCount) +
              ", TotalMemory:" + std::to_string(data->totalMemory));
}

void LuaMemory::snapshot() {
  RequireStart("snapshot");
  std::string report;
  for (const std::string& line : Environment().LeakReport(10))
    report += "\n" + line;
  Logger::Log("snapshot:" + report);
}

std::string LuaMemory::WriteHeapSnapshot(const std::string& path) {
  if (path.empty()) throw std::invalid_argument("LuaMemory.WriteHeapSnapshot needs a file name");
  // With the writable root "/data/app", "dumps/a.json" becomes "/data/app/dumps/a.json", while a
  // rooted path is used unchanged.
  const std::string file =
      Paths::IsRooted(path) ? path : ConfigManager::WriteablePathRoot() + "/" + path;
  std::error_code ec;
  // The error code is deliberately not tested: if the folder cannot be made, the write below fails
  // and throws.
  std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
  const orvo::lua::HeapSnapshotStats stats = orvo::lua::WriteHeapSnapshot(Environment(), file);
  Logger::Log("heap snapshot: " + file + " (" + std::to_string(stats.objects) + " objects, " +
              std::to_string(stats.bytes) + " bytes)");
  return file;
}

}  // namespace Orvo
