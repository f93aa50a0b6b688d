#pragma once
#include <string>
#include <vector>

namespace engine {

class GameObject;
class Transform;

// A loaded scene: a name and its ordered root objects. Scenes are owned by the SceneSystem.
class Scene {
 public:
  Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}

  const std::string& Name() const { return name_; }
  int Handle() const { return handle_; }
  std::vector<GameObject*> GetRootGameObjects() const;
  int RootCount() const { return static_cast<int>(roots_.size()); }

  // Engine internals: the root list that transforms keep in order.
  std::vector<Transform*>& Roots() { return roots_; }
  const std::vector<Transform*>& Roots() const { return roots_; }

 private:
  std::string name_;
  int handle_;
  std::vector<Transform*> roots_;
};

}  // namespace engine
