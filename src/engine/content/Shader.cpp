/*
 * Resolves shader names to Shader objects. Find checks the withheld names first, then searches the
 * live objects, and only then creates a shader if the name is built in. SetAvailable edits the
 * withheld set, which is static and so outlives any one Player.
 */
#include "engine/content/Shader.h"

#include <algorithm>
#include <set>
#include <string>

#include "engine/console/Console.h"
#include "engine/object/ObjectDB.h"

namespace engine {

Shader::Shader(std::string name) {
  SetName(std::move(name));
}

const std::vector<std::string>& Shader::BuiltInNames() {
  static const std::vector<std::string> names = {
      "UI/Default",    "UI/DefaultGray", "UI/GuideHighLight", "Unlit/Unlit_YUV",
      "Unlit/Texture", "Unlit/Color",    "Sprites/Default",   "Effects/ProjectedShadow"};
  return names;
}

namespace {
std::set<std::string, std::less<>>& Withheld() {
  static std::set<std::string, std::less<>> names;
  return names;
}
}  // namespace

void Shader::SetAvailable(std::string_view name, bool available) {
  if (available) {
    if (auto it = Withheld().find(name); it != Withheld().end()) Withheld().erase(it);
  } else {
    Withheld().emplace(name);
  }
}

Shader* Shader::Find(std::string_view name) {
  if (Withheld().contains(name)) {
    Console::LogError("Shader.Find: no shader named '" + std::string(name) + "'");
    return nullptr;
  }
  Shader* found = nullptr;
  ObjectDB::Current()->ForEach([&found, name](Object& o) {
    // The callback cannot end the walk, so this test keeps the first match. A shader already
    // marked for destruction is passed over, which lets a built-in name get a new object.
    if (found != nullptr || o.IsDestroyRequested()) return;
    if (auto* s = dynamic_cast<Shader*>(&o); s != nullptr && s->Name() == name) found = s;
  });
  if (found != nullptr) return found;
  const auto& builtIn = BuiltInNames();
  // Names must match exactly, including case.
  if (std::find(builtIn.begin(), builtIn.end(), name) == builtIn.end()) {
    Console::LogError("Shader.Find: no shader named '" + std::string(name) + "'");
    return nullptr;
  }
  return Asset::Create<Shader>(std::string(name));
}

}  // namespace engine
