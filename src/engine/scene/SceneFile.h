#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/scene/SceneDescription.h"

namespace engine {

// Reading and writing scene files: readable JSON of the form
//   {"format": 1, "objects": [{"name": "Main", "active": true,
//     "components": [{"type": "Main", "fields": {}}], "children": [...]}]}
// Errors name the file and the place in it.
class SceneFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SceneFile {
 public:
  static constexpr int kFormat = 1;
  // Deepest object nesting accepted; deeper files are rejected rather than recursed into.
  static constexpr int kMaxDepth = 256;

  // `origin` names the source in error messages (a path or a bundle entry).
  static SceneDescription Parse(std::string_view json, std::string_view sceneName,
                                std::string_view origin);
  static SceneDescription Load(const std::string& path, std::string_view sceneName);
  static std::string Write(const SceneDescription& scene);
};

}  // namespace engine
