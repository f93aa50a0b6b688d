#pragma once
#include <functional>
#include <utility>

#include "engine/object/Ref.h"
#include "lua/LuaRef.h"

namespace orvo::lua {

// The framework's delegate for callbacks handed over by scripts: zero to three arguments, no
// result. It holds either a script function (what scripts pass) or a C++ function (framework
// code and tests). A callback can have an owner: once the owner object is destroyed the callback
// is dropped and never called again. Bound operations of components set the component as owner
// of the callbacks passed to them. Calls are main-thread only; a script error in the call
// reaches the caller as a ScriptError.
template <class... A>
class Callback {
 public:
  Callback() = default;
  Callback(LuaFunction function) : function_(std::move(function)) {}
  Callback(std::function<void(A...)> native) : native_(std::move(native)) {}

  explicit operator bool() const { return IsSet(); }
  bool IsSet() const { return (function_.IsValid() || native_) && OwnerAlive(); }

  void SetOwner(engine::Object* owner) {
    owner_ = owner;
    hasOwner_ = owner != nullptr;
  }
  const LuaFunction& Function() const { return function_; }
  void Reset() {
    function_.Reset();
    native_ = nullptr;
  }

  void operator()(const A&... args) const {
    if (!OwnerAlive()) {
      function_.Reset();
      native_ = nullptr;
      return;
    }
    if (native_) {
      native_(args...);
    } else {
      function_.Call(args...);
    }
  }

 private:
  bool OwnerAlive() const { return !hasOwner_ || !owner_.IsNull(); }

  mutable LuaFunction function_;
  mutable std::function<void(A...)> native_;
  engine::Ref<engine::Object> owner_;
  bool hasOwner_ = false;
};

}  // namespace orvo::lua

// The framework names the delegate family without a namespace.
template <class... A>
using Callback = orvo::lua::Callback<A...>;
