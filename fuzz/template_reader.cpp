// Template files are outside input (updates are downloaded): parsing one must never crash,
// hang or recurse without bound, whatever the bytes; only SceneFileError may come out.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/content/AssetError.h"
#include "engine/object/GameObject.h"
#include "engine/player/Player.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/Template.h"
#include "engine/ui/UITypes.h"
#include "fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  orvo::fuzz::WriteSeeds(
      argc, argv,
      {
          R"({"format": 1, "objects": [{"name": "Root"}]})",
          R"({"objects": [{"name": "R", "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0]},
          "components": [{"type": "Image", "fields": {"sprite": {"$asset": "Assets/a.png"},
          "peer": {"$ref": "C", "component": "Image"}, "list": [{"obj": {"$ref": ""}}]}}],
          "children": [{"name": "C", "active": false, "components": [{"type": "Image"}]}]}]})",
          R"({"objects": [{"name": "A", "components": [{"type": "X", "fields": {"a": {"$ref": "Nope"}}}]}]})",
          R"({"objects": [{"name": "A", "children": [[[[[[[[]]]]]]]]}]})",
      });
  engine::RegisterUITypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static engine::Player player;
  try {
    // Parsing checks the references; instantiating resolves them into a copy.
    engine::Template* t = engine::Template::Parse(text, "fuzz.tpl", player.Assets());
    engine::Object::DestroyImmediate(t->Instantiate());
    engine::Object::DestroyImmediate(t);
  } catch (const engine::SceneFileError&) {
  } catch (const engine::AssetError&) {
  }
  try {
    engine::SceneFile::Parse(text, "Fuzz", "fuzz.scene");
  } catch (const engine::SceneFileError&) {
  }
  return 0;
}
