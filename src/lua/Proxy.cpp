// Proxies of engine objects and bound instances, and the pushing of C++ values into scripts.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>

#include "lua/ScriptError.h"
#include "lua/Stack.h"

namespace orvo::lua {
namespace {

using Registry = LuaState::Registry;

// The most derived bound class of an object; the static class when its own is not bound.
const ClassInfo& DynamicClass(Registry& registry, engine::Object& object,
                              const ClassInfo& staticClass) {
  const std::type_info* type = &typeid(object);
  if (type == staticClass.type) return staticClass;
  const auto it = registry.byType.find(type);
  return it != registry.byType.end() ? *it->second : staticClass;
}

void SetClassMetatable(lua_State* L, Registry& registry, const ClassInfo& cls) {
  const Registry::ClassSlot* slot = registry.Find(cls);
  if (slot == nullptr) {
    // A C++ exception, not a Lua error: pushes also happen outside any protected call.
    throw std::logic_error("the class " + cls.name + " is not registered with the script runtime");
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot->metatable);
  lua_setmetatable(L, -2);
}

// Makes room for `key` in the array part of the object proxy cache, where storing a proxy is a
// plain write. Keyed by slot, the cache is sparse (scripts see few of the objects), so left to
// itself the table would keep these keys in its hash part and insert each new proxy there.
// Keys that fit the array part never reach the hash part, so the table is never rehashed
// and keeps the room made here.
void ReserveProxyKey(lua_State* L, Registry& registry, int key) {
  if (key <= registry.proxyCacheSize) return;
  const int size = std::max(key + key / 2, 1024);
  lua_rawgeti(L, LUA_REGISTRYINDEX, registry.proxyCache);
  NewProxyCache(L, size);
  lua_pushnil(L);
  while (lua_next(L, -3) != 0) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, -4);
  }
  lua_rawseti(L, LUA_REGISTRYINDEX, registry.proxyCache);
  lua_pop(L, 1);
  registry.proxyCacheSize = size;
}

}  // namespace

void ThrowScriptError(lua_State* L, int top) {
  size_t size = 0;
  const char* text = lua_tolstring(L, -1, &size);
  std::string full = text ? std::string(text, size) : std::string("(error object is not a string)");
  lua_settop(L, top);
  const size_t at = full.find("\nstack traceback:");
  if (at == std::string::npos) throw ScriptError(std::move(full), "");
  throw ScriptError(full.substr(0, at), full.substr(at + 1));
}

std::string BoundName(lua_State* L) {
  // A function bound under a second name carries that name as its upvalue; the others are
  // plain C functions named through the registry's table.
  std::string name =
      lua_tostring(L, lua_upvalueindex(1)) ? lua_tostring(L, lua_upvalueindex(1)) : "";
  lua_Debug ar;
  if (name.empty() && lua_getstack(L, 0, &ar) && lua_getinfo(L, "f", &ar)) {
    const lua_CFunction fn = lua_tocfunction(L, -1);
    lua_pop(L, 1);
    const auto& names = RegistryOf(L).names;
    if (const auto it = names.find(fn); it != names.end()) name = it->second;
  }
  return name.empty() ? "?" : name;
}

void RaiseInvalidArguments(lua_State* L) {
  const std::string name = BoundName(L);
  lua_pushfstring(L, "invalid arguments to %s!", name.c_str());
  lua_error(L);
  __builtin_unreachable();
}

void RaiseBadInteger(lua_State* L, int arg, double n, int bits) {
  // %.17g keeps every digit of a large value ("1099511627781", not "1.1e+12").
  char number[64];
  std::snprintf(number, sizeof number, "%.17g", std::isnan(n) ? std::fabs(n) : n);
  const std::string reason = std::isfinite(n) ? std::string("is out of range for ") +
                                                    (bits == 8 ? "an " : "a ") +
                                                    std::to_string(bits) + "-bit integer"
                                              : std::string("is not finite");
  throw std::range_error("bad argument #" + std::to_string(arg) + " to " + BoundName(L) +
                         " (number " + number + " " + reason + ")");
}

void RaiseDestroyed(lua_State* L, const ClassInfo& cls) {
  lua_pushfstring(L, "attempt to use a destroyed %s", cls.DisplayName());
  lua_error(L);
  __builtin_unreachable();
}

void ThrowDestroyed(const ClassInfo& cls) {
  throw std::runtime_error(std::string("attempt to use a destroyed ") + cls.DisplayName());
}

void PushObject(lua_State* L, engine::Object* object, const ClassInfo& staticClass) {
  if (object == nullptr) {
    lua_pushnil(L);
    return;
  }
  Registry& registry = RegistryOf(L);
  const uint32_t slot = object->Slot();
  const uint64_t serial = object->Serial();
  const int key = static_cast<int>(slot) + 1;
  if (slot < registry.pushed.size() && registry.pushed[slot] == serial) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, registry.proxyCache);
    lua_rawgeti(L, -1, key);
    if (auto* box = static_cast<ObjectBox*>(lua_touserdata(L, -1));
        box != nullptr && box->serial == serial) {
      lua_remove(L, -2);
      return;
    }
    lua_pop(L, 2);  // collected since: make a new one
  } else {
    if (slot >= registry.pushed.size()) registry.pushed.resize(slot + 1 + slot / 2, 0);
    registry.pushed[slot] = serial;
  }
  auto* box = static_cast<ObjectBox*>(lua_newuserdata(L, sizeof(ObjectBox)));
  const ClassInfo& cls = DynamicClass(registry, *object, staticClass);
  box->magic = kBoxMagic;
  box->kind = BoxHeader::Kind::Object;
  box->cls = &cls;
  box->slot = slot;
  box->serial = serial;
  SetClassMetatable(L, registry, cls);
  ReserveProxyKey(L, registry, key);
  lua_rawgeti(L, LUA_REGISTRYINDEX, registry.proxyCache);
  lua_pushvalue(L, -2);
  lua_rawseti(L, -2, key);
  lua_pop(L, 1);
}

void ForgetProxies(lua_State* L) {
  Registry& registry = RegistryOf(L);
  std::fill(registry.pushed.begin(), registry.pushed.end(), 0);
  // Cleared in place: the table and the serials keep their size, as a long-running game's do.
  lua_rawgeti(L, LUA_REGISTRYINDEX, registry.proxyCache);
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    lua_pop(L, 1);
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    lua_rawset(L, -4);
  }
  lua_pop(L, 1);
}

// A new weak-valued proxy cache.
void NewProxyCache(lua_State* L, int size) {
  lua_createtable(L, size, 0);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
}

void PushPointer(lua_State* L, void* pointer, const ClassInfo& cls) {
  Registry& registry = RegistryOf(L);
  auto* box = static_cast<PointerBox*>(lua_newuserdata(
      L, sizeof(PointerBox) < sizeof(ObjectBox) ? sizeof(ObjectBox) : sizeof(PointerBox)));
  box->magic = kBoxMagic;
  box->kind = BoxHeader::Kind::Pointer;
  box->cls = &cls;
  box->pointer = pointer;
  SetClassMetatable(L, registry, cls);
}

void PushShared(lua_State* L, void* pointer, std::shared_ptr<void> owner, const ClassInfo& cls) {
  Registry& registry = RegistryOf(L);
  // One proxy per instance, as engine objects have, so that == and table keys work. While the
  // cached proxy lives it owns the instance, so its address cannot be reused by another.
  lua_rawgeti(L, LUA_REGISTRYINDEX, registry.sharedCache);
  lua_pushlightuserdata(L, pointer);
  lua_rawget(L, -2);
  if (auto* cached = static_cast<SharedBox*>(lua_touserdata(L, -1));
      cached != nullptr && cached->pointer == pointer && cached->cls->IsA(&cls)) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  void* memory = lua_newuserdata(L, sizeof(SharedBox));
  auto* box = new (memory) SharedBox{};
  box->magic = kBoxMagic;
  box->kind = BoxHeader::Kind::Shared;
  box->cls = &cls;
  box->pointer = pointer;
  box->owner = std::move(owner);
  SetClassMetatable(L, registry, cls);
  lua_pushlightuserdata(L, pointer);
  lua_pushvalue(L, -2);
  lua_rawset(L, -4);  // cache[pointer] = proxy
  lua_remove(L, -2);
}

void PushValue(lua_State* L, const ScriptValue& value) {
  using Kind = ScriptValue::Kind;
  switch (value.GetKind()) {
    case Kind::Nil:
      lua_pushnil(L);
      return;
    case Kind::Bool:
      lua_pushboolean(L, value.AsBool());
      return;
    case Kind::Int:
      lua_pushnumber(L, static_cast<lua_Number>(value.AsInt()));
      return;
    case Kind::Number:
      lua_pushnumber(L, value.AsNumber());
      return;
    case Kind::String: {
      const std::string_view text = value.AsString();
      lua_pushlstring(L, text.data(), text.size());
      return;
    }
    case Kind::Object: {
      Registry& registry = RegistryOf(L);
      const auto it = registry.byType.find(value.Type());
      const ClassInfo* cls = it != registry.byType.end() ? it->second : nullptr;
      if (cls == nullptr) cls = &InfoOf<engine::Object>();
      PushObject(L, value.AsObject(), *cls);
      return;
    }
    case Kind::Instance: {
      Registry& registry = RegistryOf(L);
      const auto it = registry.byType.find(value.Type());
      if (it == registry.byType.end())
        throw std::logic_error("a value of an unregistered class was passed to a script");
      PushPointer(L, const_cast<void*>(value.AsPointer()), *it->second);
      return;
    }
    case Kind::Value: {
      using V = ScriptValue::ValueKind;
      const void* p = value.AsPointer();
      switch (value.GetValueKind()) {
        case V::Vector2:
          Stack<engine::Vector2>::Push(L, *static_cast<const engine::Vector2*>(p));
          return;
        case V::Vector3:
          Stack<engine::Vector3>::Push(L, *static_cast<const engine::Vector3*>(p));
          return;
        case V::Vector4:
          Stack<engine::Vector4>::Push(L, *static_cast<const engine::Vector4*>(p));
          return;
        case V::Quaternion:
          Stack<engine::Quaternion>::Push(L, *static_cast<const engine::Quaternion*>(p));
          return;
        case V::Color:
          Stack<engine::Color>::Push(L, *static_cast<const engine::Color*>(p));
          return;
        case V::Bounds:
          Stack<engine::Bounds>::Push(L, *static_cast<const engine::Bounds*>(p));
          return;
        case V::Rect:
          Stack<engine::Rect>::Push(L, *static_cast<const engine::Rect*>(p));
          return;
      }
      lua_pushnil(L);
      return;
    }
    case Kind::Ref:
      value.AsRef()->Push(L);
      return;
  }
  lua_pushnil(L);
}

}  // namespace orvo::lua
