#include "lua/Class.h"

#include <stdexcept>

namespace orvo::lua {
namespace {

using Registry = LuaState::Registry;

int NewRef(lua_State* L) {
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Pushes the table at a dotted path below the globals, creating missing tables.
void PushPath(lua_State* L, std::string_view path) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  while (start <= path.size()) {
    const size_t dot = path.find('.', start);
    const std::string_view part =
        path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    lua_pushlstring(L, part.data(), part.size());
    lua_rawget(L, -2);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushlstring(L, part.data(), part.size());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    lua_remove(L, -2);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
}

// Calls the runtime's class-table builder (a Lua function kept in the registry under
// "orvo.class") with the tables of a class; it sets up the metatables' lookups in Lua, where
// LuaJIT compiles them.
void BuildLookups(lua_State* L, const Registry::ClassSlot& slot, const std::string& path) {
  lua_getfield(L, LUA_REGISTRYINDEX, "orvo.class");
  for (const int ref : {slot.metatable, slot.methods, slot.getters, slot.setters, slot.table,
                        slot.staticGetters, slot.staticSetters}) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  }
  lua_pushlstring(L, path.data(), path.size());
  lua_call(L, 8, 0);
}

int ProxyToString(lua_State* L) {
  auto* box = ToBox(L, 1);
  if (box == nullptr) return 0;
  if (box->kind == BoxHeader::Kind::Object) {
    engine::Object* object = Resolve(static_cast<ObjectBox*>(box));
    if (object == nullptr) {
      lua_pushfstring(L, "%s (destroyed)", box->cls->path.c_str());
    } else {
      lua_pushfstring(L, "%s: %s", box->cls->path.c_str(), object->Name().c_str());
    }
    return 1;
  }
  lua_pushfstring(L, "%s: %p", box->cls->path.c_str(), lua_touserdata(L, 1));
  return 1;
}

int SharedCollect(lua_State* L) {
  auto* box = ToBox(L, 1);
  if (box != nullptr && box->kind == BoxHeader::Kind::Shared) {
    static_cast<SharedBox*>(box)->~SharedBox();
    box->magic = 0;
  }
  return 0;
}

}  // namespace

ClassRegistration::ClassRegistration(LuaState& state, ClassInfo& info, std::string_view path)
    : state_(state), info_(info) {
  lua_State* L = state.L();
  Registry& registry = state.Classes();
  if (registry.classes.size() <= static_cast<size_t>(info.id)) {
    registry.classes.resize(static_cast<size_t>(info.id) + 1);
  }
  Registry::ClassSlot& slot = registry.classes[static_cast<size_t>(info.id)];
  if (slot.info != nullptr) return;  // registered already: add to the same tables
  info.path = std::string(path);
  if (const size_t dot = path.rfind('.'); dot != std::string_view::npos) {
    info.name = std::string(path.substr(dot + 1));
  } else {
    info.name = std::string(path);
  }
  slot.info = &info;
  registry.byType[info.type] = &info;

  lua_newtable(L);
  lua_pushcfunction(L, &ProxyToString);
  lua_setfield(L, -2, "__tostring");
  if (!info.engineObject) {
    // Engine proxies hold only a handle and need no finaliser (cheaper to collect).
    lua_pushcfunction(L, &SharedCollect);
    lua_setfield(L, -2, "__gc");
  }
  lua_pushlstring(L, path.data(), path.size());
  lua_setfield(L, -2, "__name");
  slot.metatable = NewRef(L);
  for (int* ref :
       {&slot.methods, &slot.getters, &slot.setters, &slot.staticGetters, &slot.staticSetters}) {
    lua_newtable(L);
    *ref = NewRef(L);
  }
  PushPath(L, path);
  slot.table = NewRef(L);
  BuildLookups(L, slot, info.path);
}

void ClassRegistration::Add(Slot which, std::string_view name, lua_CFunction fn) {
  lua_State* L = state_.L();
  const Registry::ClassSlot& slot = *state_.Classes().Find(info_);
  int table = slot.methods;
  switch (which) {
    case Slot::Method:
      table = slot.methods;
      break;
    case Slot::Getter:
      table = slot.getters;
      break;
    case Slot::Setter:
      table = slot.setters;
      break;
    case Slot::Static:
      table = slot.table;
      break;
    case Slot::StaticGetter:
      table = slot.staticGetters;
      break;
    case Slot::StaticSetter:
      table = slot.staticSetters;
      break;
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, table);
  lua_pushlstring(L, name.data(), name.size());
  const std::string full = info_.path + "." + std::string(name);
  lua_pushlstring(L, full.data(), full.size());
  lua_pushcclosure(L, fn, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void ClassRegistration::AddBase(ClassInfo& base, void* (*cast)(void*)) {
  bool known = false;
  for (const ClassInfo::BaseLink& link : info_.bases)
    known = known || link.base == &base;
  if (!known) info_.bases.push_back({&base, cast});
  lua_State* L = state_.L();
  Registry& registry = state_.Classes();
  const Registry::ClassSlot* mine = registry.Find(info_);
  const Registry::ClassSlot* theirs = registry.Find(base);
  if (theirs == nullptr) {
    throw std::logic_error("register the base " + base.name + " before " + info_.name);
  }
  lua_getfield(L, LUA_REGISTRYINDEX, "orvo.inherit");
  for (const int ref : {mine->methods, theirs->methods, mine->getters, theirs->getters,
                        mine->setters, theirs->setters}) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  }
  lua_call(L, 6, 0);
}

void ClassRegistration::AddEnum(std::string_view name,
                                std::initializer_list<std::pair<const char*, double>> values) {
  lua_State* L = state_.L();
  lua_rawgeti(L, LUA_REGISTRYINDEX, state_.Classes().Find(info_)->table);
  lua_pushlstring(L, name.data(), name.size());
  lua_createtable(L, 0, static_cast<int>(values.size()));
  for (const auto& [key, value] : values) {
    lua_pushnumber(L, value);
    lua_setfield(L, -2, key);
  }
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void ClassRegistration::AddConstant(std::string_view name, double value) {
  lua_State* L = state_.L();
  lua_rawgeti(L, LUA_REGISTRYINDEX, state_.Classes().Find(info_)->table);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushnumber(L, value);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void ClassRegistration::AddConstant(std::string_view name, std::string_view value) {
  lua_State* L = state_.L();
  lua_rawgeti(L, LUA_REGISTRYINDEX, state_.Classes().Find(info_)->table);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushlstring(L, value.data(), value.size());
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

}  // namespace orvo::lua
