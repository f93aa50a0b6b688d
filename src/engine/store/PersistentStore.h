#pragma once
#include <string>

#include "engine/store/KeyValueStore.h"

namespace engine {

// The running Player's persistent key-value store: the file "settings.db" in the application's
// persistent folder. Opened on first use and closed when that Player shuts down; a Player with
// another persistent folder gets its own. Main thread only (the store itself is thread-safe).
class PersistentStore {
 public:
  static constexpr const char* kFileName = "settings.db";

  // The store; `report` receives the line about a damaged file kept aside when this call opens
  // the store (later calls keep the first reporter).
  static KeyValueStore& Current(const KeyValueStore::Reporter& report = {});
  static std::string PathFor(const std::string& persistentFolder);
};

}  // namespace engine
