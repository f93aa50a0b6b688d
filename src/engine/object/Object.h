#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace engine {

class ObjectDB;

// What the engine's hot paths (destroying, attaching) need to know of an object's type, without
// a dynamic_cast. Set once by the class's constructor.
enum class ObjectKind : uint8_t { Other, GameObject, Transform, Behaviour };

// Base of everything the engine owns: scene objects, components and assets. The engine's
// ObjectDB owns every Object; everyone else holds a Ref<T>, which reads as null once the object
// is destroyed. Objects are created, used and destroyed on the main thread only.
class Object {
 public:
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  const std::string& Name() const { return name_; }
  virtual void SetName(std::string name) { name_ = std::move(name); }

  // Unique for the life of the process; never reused.
  int64_t InstanceId() const { return static_cast<int64_t>(serial_); }

  // True once Destroy was requested; the object stays usable until the end of the frame.
  bool IsDestroyRequested() const { return destroyRequested_; }

  // Destroys the object at the end of the current frame (a scene object takes its components
  // and children with it). Null is ignored, as is a second request.
  static void Destroy(Object* object);
  // Destroys the object now (tests and tools; scripts use Destroy).
  static void DestroyImmediate(Object* object);
  // Destroys the live ones of `objects` now (see TeardownBatch.h for the order of the work).
  static void DestroyImmediateAll(std::span<Object* const> objects);

  // Engine internals: set once the object's teardown has begun, so that re-entrant destroy
  // requests from hooks are ignored.
  bool IsTornDown() const { return tornDown_; }
  void MarkTornDown() { tornDown_ = true; }

  ObjectKind Kind() const { return kind_; }
  bool IsGameObject() const { return kind_ == ObjectKind::GameObject; }
  bool IsTransform() const { return kind_ == ObjectKind::Transform; }
  bool IsBehaviour() const { return kind_ == ObjectKind::Behaviour; }

  uint32_t Slot() const { return slot_; }
  uint64_t Serial() const { return serial_; }

 protected:
  explicit Object(ObjectKind kind = ObjectKind::Other) : kind_(kind) {}

  // Runs the object's own teardown (hooks, detaching) before the engine frees it.
  virtual void Teardown() {}

 private:
  friend class ObjectDB;
  friend class Player;
  friend class TeardownBatch;
  std::string name_;
  uint32_t slot_ = 0;
  uint64_t serial_ = 0;
  bool destroyRequested_ = false;
  bool tornDown_ = false;
  const ObjectKind kind_;
};

}  // namespace engine
