#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/Asset.h"

namespace engine {

// A shader known by name. The engine provides the built-in names below; a shader asset loaded
// from a bundle or file adds its own name.
class Shader final : public Asset {
 public:
  explicit Shader(std::string name);

  // A loaded shader of this name, else the built-in one (made on first use), else null.
  static Shader* Find(std::string_view name);
  static const std::vector<std::string>& BuiltInNames();
  // Takes a name out of Find (false) or puts it back (true), loaded shaders of that name
  // included: how a build that ships without a shader behaves, for the code that must cope.
  static void SetAvailable(std::string_view name, bool available);

  std::string TypeName() const override { return "Shader"; }
};

}  // namespace engine
