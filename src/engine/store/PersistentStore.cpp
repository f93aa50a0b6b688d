/*
 * Keeps one open key-value store in a function-local static and hands it out by reference, opening
 * another when the running Player's persistent folder gives a different path.
 */
#include "engine/store/PersistentStore.h"

#include <memory>
#include <stdexcept>

#include "engine/player/Player.h"

namespace engine {
namespace {

// The open store, shared by every caller while its Player runs.
std::unique_ptr<KeyValueStore>& OpenStore() {
  static std::unique_ptr<KeyValueStore> store;
  return store;
}

}  // namespace

std::string PersistentStore::PathFor(const std::string& persistentFolder) {
  if (persistentFolder.empty()) return kFileName;
  const char last = persistentFolder.back();
  return persistentFolder + (last == '/' ? "" : "/") + kFileName;
}

KeyValueStore& PersistentStore::Current(const KeyValueStore::Reporter& report) {
  Player* player = Player::Current();
  if (player == nullptr) throw std::logic_error("no engine Player is running");
  std::unique_ptr<KeyValueStore>& store = OpenStore();
  const std::string path = PathFor(player->App().persistentDataPath);
  if (store && store->Path() == path) return *store;
  // Assigning destroys the previous store, so references handed out for the old path end here.
  store = std::make_unique<KeyValueStore>(path, report);
  // The captured pointer is only compared, never followed: by quit time another store may have
  // taken its place, and that one must stay open.
  player->AddQuitHook([opened = store.get()] {
    std::unique_ptr<KeyValueStore>& current = OpenStore();
    if (current.get() == opened) current.reset();
  });
  return *store;
}

}  // namespace engine
