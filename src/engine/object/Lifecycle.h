#pragma once

namespace engine {

// The hooks the engine calls on a Behaviour, and the order it guarantees.
//
//   Awake        once: when the component is added to an object that is active in the hierarchy,
//                or, for an inactive object, when the object first becomes active. A scene or a
//                template copy is built completely before any of its components wakes.
//   OnEnable     right after Awake, and each time the component becomes enabled while its object
//                is active in the hierarchy (or its object becomes active while it is enabled).
//   Start        once, before the component's first Update: at the start of the first frame that
//                begins while it is enabled and active.
//   FixedUpdate  once per physics step; the steps of a frame run before its Update calls.
//   Update       once per frame, for enabled components of active objects.
//   (routines waiting for the next frame, seconds or a condition resume after all Updates)
//   LateUpdate   once per frame, after every Update, routine and tween of the frame.
//   (end-of-frame routines resume after layout and rendering)
//   OnDisable    when the component stops being enabled and active: disabled, its object
//                deactivated, or before OnDestroy.
//   OnDestroy    once, when the component or its object is destroyed, if Awake ran.
//   OnApplicationPause(paused), OnApplicationFocus(focused): platform messages, at the start of
//                a frame. OnApplicationQuit: once, before the engine shuts down.
//
// Destroy requests are queued and carried out at the end of the frame; a component destroyed
// during a pass is not called again in that pass. An exception that escapes a hook is reported
// by the Player and does not stop the frame.
class LifecycleHooks {
 public:
  virtual ~LifecycleHooks() = default;

  // Name lookup finds these only in a class that declares no hook of that name itself, so
  // OverridesFrameHooks<T>() below can tell at compile time which per-frame hooks T has.
  struct Inherited {};
  static void FixedUpdate(Inherited) {}
  static void Update(Inherited) {}
  static void LateUpdate(Inherited) {}

 protected:
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
};

// The per-frame hooks a component type declares (or inherits from a class below the engine's
// own), one bit each: FixedUpdate 1, Update 2, LateUpdate 4. The Player calls no others.
template <class T>
constexpr unsigned OverridesFrameHooks() {
  using I = LifecycleHooks::Inherited;
  return (requires { T::FixedUpdate(I{}); } ? 0u : 1u) | (requires { T::Update(I{}); } ? 0u : 2u) |
         (requires { T::LateUpdate(I{}); } ? 0u : 4u);
}

}  // namespace engine
