#pragma once
#include <cstdint>
#include <string>

#include "core/MonoSingleton.h"

namespace Orvo {

// Keeps small values of the scripts between runs in the engine's persistent key-value store:
// strings, 32-bit ints and floats under keys the scripts choose. Every save is committed at
// once. A key that holds another kind reads as the default. A store that cannot be read or
// written logs one error line per failed call; a read then gives the default and a failed save
// keeps the value saved before it. The manager itself holds nothing. Main thread.
class SavaManager : public MonoSingleton<SavaManager> {
 public:
  static void SaveString(const std::string& key, const std::string& value);
  static std::string GetString(const std::string& key, const std::string& defaultvalue);
  static void SaveInt(const std::string& key, int32_t value);
  static int32_t GetInt(const std::string& key, int32_t defaultvalue);
  static void SaveFloat(const std::string& key, float value);
  static float GetFloat(const std::string& key, float defaultvalue);

  // Does nothing.
  void Dispose() override {}
};

}  // namespace Orvo
