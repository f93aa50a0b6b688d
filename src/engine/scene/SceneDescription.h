#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace engine {

class FieldResolver;

// A reference found in a component's authored fields: to an object of the tree, to a component
// of one, or to an asset by project path. `field` is the field's path in the component
// ("objs[0].obj"); `path` the object path or project path; `type` the component or asset type.
struct FieldRef {
  enum class Kind { Object, Component, Asset };
  Kind kind = Kind::Object;
  std::string field;
  std::string path;
  std::string type;
  bool operator==(const FieldRef&) const = default;
};

// The parsed form of a component's fields (engine/content/JsonFields.h), kept by descriptions
// read from files so that instantiating them again does not parse again.
struct ParsedFields;

// A component as a scene or template file describes it: its registered type name, its
// authored fields as JSON object text ("{}" when none), the references found in them, for a
// behaviour whether it starts enabled, and the parsed fields (null: parsed from `fields` when
// needed, as for descriptions built in code).
struct ComponentDescription {
  std::string type;
  std::string fields = "{}";
  std::vector<FieldRef> refs = {};
  bool enabled = true;
  std::shared_ptr<const ParsedFields> parsed = {};
};

// Local position, rotation and scale of an object as authored. `rect` holds the rect values
// of a RectTransform as a JSON object of fields (RectTransform::DescribeFields); empty for a
// plain transform.
struct TransformDescription {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::One();
  std::string rect = {};
  bool operator==(const TransformDescription&) const = default;
};

// An object of a scene or template file: its name, active flag, components, children and
// transform.
struct ObjectDescription {
  std::string name;
  bool active = true;
  std::vector<ComponentDescription> components;
  std::vector<ObjectDescription> children;
  TransformDescription transform = {};
};

// The content of a scene: its root objects, in order, and where its asset references
// resolve (null: the Player's asset system; a scene read from a bundle brings the assets it
// holds).
struct SceneDescription {
  std::string name;
  std::vector<ObjectDescription> roots;
  std::shared_ptr<const FieldResolver> assets = {};
};

}  // namespace engine
