#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/scene/SceneDescription.h"

namespace engine {

class FieldResolver;

// Reading and writing scene and template files: readable JSON of the form
//   {"format": 1, "objects": [{"name": "Main", "active": true,
//     "transform": {"position": [0, 0, 0], "rotation": [0, 0, 0, 1], "scale": [1, 1, 1]},
//     (a RectTransform adds "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
//      "anchoredPosition": [0, 0], "sizeDelta": [0, 0]}; "position" then gives z only when
//      "anchoredPosition" is there)
//     "components": [{"type": "Main", "fields": {}}], "children": [...]}]}
// (a component may add "enabled": false: a behaviour that starts disabled)
// A template file holds exactly one object in "objects". Authored fields may hold references:
// {"$ref": "Panel/Icon"} to an object of the tree, with "component": "Image" to a component of
// it, and {"$asset": "Assets/..."} to an asset by project path. In a template, object paths
// start below the template's root ("" is the root itself); in a scene they start with a root's
// name. Parsing checks every object and component reference; errors name the file, the object,
// the field and the path.
class SceneFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SceneFile {
 public:
  static constexpr int kFormat = 1;
  // Deepest object nesting (and field nesting) accepted; deeper files are rejected rather than
  // recursed into.
  static constexpr int kMaxDepth = 256;

  // `origin` names the source in error messages (a path or a bundle entry).
  static SceneDescription Parse(std::string_view json, std::string_view sceneName,
                                std::string_view origin);
  static SceneDescription Load(const std::string& path, std::string_view sceneName);
  static ObjectDescription ParseTemplate(std::string_view json, std::string_view origin);
  static std::string Write(const SceneDescription& scene);
  static std::string WriteTemplate(const ObjectDescription& root);

  // Checks that every asset reference of the objects resolves; throws SceneFileError naming
  // the file, the object, the field and the path of the first that does not.
  static void CheckAssets(const std::vector<ObjectDescription>& objects,
                          const FieldResolver& resolver, std::string_view origin);
  // The same check, reporting every reference that does not resolve (in file order, each as
  // "<origin>: object '<path>': field '<field>': no asset at '<path>'") instead of throwing.
  static std::vector<std::string> MissingAssets(const std::vector<ObjectDescription>& objects,
                                                const FieldResolver& resolver,
                                                std::string_view origin);
  // The same check against a test of project paths (the bundle build, which has no assets).
  static void CheckAssetPaths(const std::vector<ObjectDescription>& objects,
                              const std::function<bool(const FieldRef&)>& exists,
                              std::string_view origin);
  // The references in a JSON object of fields (a data asset's or a material's); throws
  // SceneFileError naming `origin` for malformed JSON or a malformed reference.
  static std::vector<FieldRef> FieldRefs(std::string_view json, std::string_view origin);
  // Every asset reference of the objects, depth first, in file order.
  static std::vector<FieldRef> AssetRefs(const std::vector<ObjectDescription>& objects);
};

}  // namespace engine
