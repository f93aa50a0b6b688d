#pragma once
#include <string>
#include <vector>

namespace engine {

// A component as a scene or template file describes it: its registered type name and its
// authored fields as JSON object text ("{}" when none).
struct ComponentDescription {
  std::string type;
  std::string fields = "{}";
};

// An object of a scene or template file: its name, active flag, components and children.
struct ObjectDescription {
  std::string name;
  bool active = true;
  std::vector<ComponentDescription> components;
  std::vector<ObjectDescription> children;
};

// The content of a scene: its root objects, in order.
struct SceneDescription {
  std::string name;
  std::vector<ObjectDescription> roots;
};

}  // namespace engine
