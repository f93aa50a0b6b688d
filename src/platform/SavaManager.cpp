/*
 * Stores and reads small script values by key in the engine's persistent store. Each public method
 * wraps one store call in a lambda and passes it to Save or Read, which fetch the store and turn
 * an exception into one logged line.
 */
#include "platform/SavaManager.h"

#include "core/Logger.h"
#include "engine/store/PersistentStore.h"

namespace Orvo {
namespace {

engine::KeyValueStore& Store() {
  return engine::PersistentStore::Current([](const std::string& line) { Logger::LogError(line); });
}

template <class Body>
void Save(const char* operation, const std::string& key, Body&& body) {
  try {
    // Store() is called inside the try block, so a failure to get the store is logged like a
    // failed write.
    body(Store());
  } catch (const std::exception& e) {
    Logger::LogError("SavaManager.{0} failed! key = {1} with err = {2}", operation, key, e.what());
  }
}

template <class T, class Body>
T Read(const char* operation, const std::string& key, const T& defaultvalue, Body&& body) {
  try {
    // A store call that yields no value gives the default silently; an exception gives the same
    // default but logs a line, so the log is what separates the two.
    return body(Store()).value_or(defaultvalue);
  } catch (const std::exception& e) {
    Logger::LogError("SavaManager.{0} failed! key = {1} with err = {2}", operation, key, e.what());
    return defaultvalue;
  }
}

}  // namespace

void SavaManager::SaveString(const std::string& key, const std::string& value) {
  Save("SaveString", key, [&](engine::KeyValueStore& s) { s.SetString(key, value); });
}

std::string SavaManager::GetString(const std::string& key, const std::string& defaultvalue) {
  return Read("GetString", key, defaultvalue,
              [&](engine::KeyValueStore& s) { return s.GetString(key); });
}

void SavaManager::SaveInt(const std::string& key, int32_t value) {
  Save("SaveInt", key, [&](engine::KeyValueStore& s) { s.SetInt(key, value); });
}

int32_t SavaManager::GetInt(const std::string& key, int32_t defaultvalue) {
  return Read("GetInt", key, defaultvalue, [&](engine::KeyValueStore& s) { return s.GetInt(key); });
}

void SavaManager::SaveFloat(const std::string& key, float value) {
  Save("SaveFloat", key, [&](engine::KeyValueStore& s) { s.SetFloat(key, value); });
}

float SavaManager::GetFloat(const std::string& key, float defaultvalue) {
  return Read("GetFloat", key, defaultvalue,
              [&](engine::KeyValueStore& s) { return s.GetFloat(key); });
}

}  // namespace Orvo
