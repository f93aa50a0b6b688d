/*
 * Builds the Lua side of C++ classes: a metatable, tables of methods, getters and setters, and a
 * class table reachable by its dotted path. The ClassRegistration constructor creates these tables
 * and keeps them as registry references in a ClassSlot; the Add functions look up that slot and
 * fill them. AddFlat and AddPure generate Lua shims that unpack value tables into their fields
 * before the C++ call and pack the result afterwards. A base must be registered before AddBase
 * names it, and the metatables in valueMeta must exist before a shim captures them.
 */
#include "lua/Class.h"

#include "engine/object/Component.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace orvo::lua {
namespace {

using Registry = LuaState::Registry;

// Pops the value on top of the stack and returns an integer key for it. The reference also keeps
// the value from being collected.
int NewRef(lua_State* L) {
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

// Pushes the table at a dotted path below the globals, creating missing tables.
void PushPath(lua_State* L, std::string_view path) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  // For "Orvo.SavaManager" the first round finds the dot at 4 and takes "Orvo", the second starts
  // at 5, finds no dot, takes "SavaManager" and stops. Every part that exists already must be a
  // table, since the next round indexes it.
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
      // The new table is pushed twice: the raw set consumes one copy and the other stays as the
      // current table.
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    }
    // Drops the parent, so exactly one table is on the stack after each round.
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
  // The order is the builder's parameter order. These seven tables and the path make up the eight
  // arguments of the call below.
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
    // The object is resolved at each call, so a proxy that outlives its object still prints its
    // class path instead of touching freed memory.
    engine::Object* object = Resolve(static_cast<ObjectBox*>(box));
    if (object == nullptr) {
      lua_pushfstring(L, "%s (destroyed)", box->cls->path.c_str());
    } else {
      // A component goes by its object's name.
      const auto* component = dynamic_cast<const engine::Component*>(object);
      const std::string& name = component != nullptr ? component->ObjectName() : object->Name();
      lua_pushfstring(L, "%s: %s", box->cls->path.c_str(), name.c_str());
    }
    return 1;
  }
  // Boxes of other kinds have no name to show, so the address of the userdata tells them apart.
  lua_pushfstring(L, "%s: %p", box->cls->path.c_str(), lua_touserdata(L, 1));
  return 1;
}

int SharedCollect(lua_State* L) {
  auto* box = ToBox(L, 1);
  if (box != nullptr && box->kind == BoxHeader::Kind::Shared) {
    // Lua frees the userdata's memory but runs no C++ destructor, so it is called explicitly here.
    static_cast<SharedBox*>(box)->~SharedBox();
    box->magic = 0;
  }
  return 0;
}

// The order of the names is the order in which the fields cross to C++ and back, so it must agree
// with the C++ side. The kind must be a digit from '0' to '6'; it is used as an index without a
// range check.
const std::vector<const char*>& FieldsOf(char kind) {
  static const std::vector<const char*> kFields[] = {{"x", "y"},
                                                     {"x", "y", "z"},
                                                     {"x", "y", "z", "w"},
                                                     {"x", "y", "z", "w"},
                                                     {"r", "g", "b", "a"},
                                                     {},
                                                     {"x", "y", "width", "height"}};
  return kFields[kind - '0'];
}

std::string Join(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out.append(separator);
    out.append(part);
  }
  return out;
}

// The shims take the arguments beyond the parameters as `extra, ...`. The fast path is taken
// only when all of them are nil, as OnlyNilsFrom allows; anything else is handed on whole, so
// the C function refuses it. The usual call has no extra argument at all, and then the check
// is one comparison and one select('#'), both compiled.
constexpr const char* kNilsSource =
    "local select = select "
    "local function nils(...) for i = 1, select('#', ...) do "
    "if (select(i, ...)) ~= nil then return false end end return true end ";

// Must run after the real parameters have been added, because "..." has to come last in a Lua
// parameter list. It also guarantees at least one check, so the generated "if" has a condition
// even for a function without parameters.
void AddExtraCheck(std::vector<std::string>& names, std::vector<std::string>& checks) {
  names.emplace_back("extra");
  names.emplace_back("...");
  checks.emplace_back("extra == nil and (select('#', ...) == 0 or nils(...))");
}

// Lua source of the shim for a shape (see FlatShape): value arguments are passed as their
// fields, a value result is packed into a new table of its type. Arguments of the wrong kind,
// and a call with arguments too many, go to the C function unchanged, which then raises its
// invalid-arguments error as every bound function does.
std::string ShimSource(const std::string& shape) {
  // The shape reads as one leading character, one character per parameter, a colon and the result.
  // "m1a:1" is a method with parameters "1a" and result '1': it calls cfn(self, p1.x, p1.y, p1.z,
  // p2), takes r1 to r3 and returns {x = r1, y = r2, z = r3} with metatable m1.
  const size_t colon = shape.find(':');
  const std::string params = shape.substr(1, colon - 1);
  const char result = shape[colon + 1];
  std::vector<std::string> names;
  std::vector<std::string> flat;
  std::vector<std::string> checks;
  if (shape[0] == 'm') {
    names.emplace_back("self");
    flat.emplace_back("self");
  }
  for (size_t i = 0; i < params.size(); ++i) {
    std::string p("p");
    p.append(std::to_string(i + 1));
    names.push_back(p);
    // Such an argument crosses unchanged and unchecked; judging it is left to the C function.
    if (params[i] == 'a') {
      flat.push_back(p);
      continue;
    }
    // Indexing a number or nil would raise Lua's own error, so the table test has to pass before
    // any field is read.
    checks.push_back(std::string("type(").append(p).append(") == 'table'"));
    for (const char* field : FieldsOf(params[i]))
      flat.push_back(std::string(p).append(".").append(field));
  }
  AddExtraCheck(names, checks);
  std::string call;
  if (result >= '0' && result <= '6') {
    std::vector<std::string> locals;
    std::vector<std::string> fields;
    for (const char* field : FieldsOf(result)) {
      std::string r("r");
      r.append(std::to_string(locals.size() + 1));
      fields.push_back(std::string(field).append(" = ").append(r));
      locals.push_back(std::move(r));
    }
    // The flat results are caught in locals first, because the C function returns them as separate
    // values and not as a table.
    call.append("local ").append(Join(locals, ", ")).append(" = cfn(").append(Join(flat, ", "));
    call.append(") return setmetatable({").append(Join(fields, ", ")).append("}, m");
    call.push_back(result);
    call.append(")");
  } else {
    call.append("return cfn(").append(Join(flat, ", ")).append(")");
  }
  // The chunk's parameters match what AddFlat passes: the C function, then the seven value
  // metatables. They become upvalues of the returned function, so a call needs no lookup for them.
  std::string source(
      "local cfn, m0, m1, m2, m3, m4, m5, m6 = ... local setmetatable, type = setmetatable, type ");
  source.append(kNilsSource).append("return function(");
  source.append(Join(names, ", ")).append(") ");
  source.append("if ").append(Join(checks, " and ")).append(" then ").append(call);
  // The fallback passes the original names, including extra and "...", so the C function sees the
  // call just as the script made it.
  source.append(" end return cfn(").append(Join(names, ", ")).append(")");
  return source.append(" end");
}

// Lua source of the FFI shim of a pure function (see PureFunction): arguments of the right
// kinds go into a buffer of doubles, the result comes back through another; anything else
// goes to the flat C function, which raises the usual invalid-arguments error.
std::string PureShimSource(const std::string& shape) {
  const size_t colon = shape.find(':');
  const std::string params = shape.substr(1, colon - 1);
  const char result = shape[colon + 1];
  std::vector<std::string> names;
  std::vector<std::string> checks;
  std::vector<std::string> stores;
  int slot = 0;
  // Each stored value takes the next buffer slot and gets its own number check. With parameters
  // "1a", p1.x, p1.y and p1.z go to slots 0 to 2 and p2 to slot 3.
  const auto store = [&](const std::string& value) {
    checks.push_back(std::string("type(").append(value).append(") == 'number'"));
    stores.push_back(
        std::string("inb[").append(std::to_string(slot++)).append("] = ").append(value));
  };
  for (size_t i = 0; i < params.size(); ++i) {
    std::string p("p");
    p.append(std::to_string(i + 1));
    names.push_back(p);
    if (params[i] == 'a') {
      store(p);
      continue;
    }
    // Added before the field checks: "and" stops at the first failure, so the fields of something
    // that is not a table are never read.
    checks.push_back(std::string("type(").append(p).append(") == 'table'"));
    for (const char* field : FieldsOf(params[i]))
      store(std::string(p).append(".").append(field));
  }
  AddExtraCheck(names, checks);
  std::string ret;
  if (result >= '0' && result <= '6') {
    std::vector<std::string> fields;
    int k = 0;
    for (const char* field : FieldsOf(result)) {
      fields.push_back(
          std::string(field).append(" = outb[").append(std::to_string(k++)).append("]"));
    }
    ret.append("return setmetatable({").append(Join(fields, ", ")).append("}, m");
    ret.push_back(result);
    ret.append(")");
  } else if (result == 'a') {
    ret = "return outb[0]";
  } else {
    ret = "return";
  }
  // The ten chunk parameters must stay in the order in which AddPure pushes them.
  std::string source(
      "local cfn, address, lasterror, m0, m1, m2, m3, m4, m5, m6 = ... "
      "local ffi = require 'ffi' "
      "local fp = ffi.cast('int (*)(const double*, double*)', address) ");
  // The buffers are made once, when the chunk runs, and reused by every call of this shim, which
  // saves an allocation per call. One spare slot keeps the size above zero for a function without
  // parameters.
  source.append("local inb = ffi.new('double[?]', ").append(std::to_string(slot + 1)).append(") ");
  // Four doubles hold the largest result, since no value kind has more than four fields.
  source.append("local outb = ffi.new('double[4]') ");
  source.append("local setmetatable, type, error = setmetatable, type, error ");
  source.append(kNilsSource);
  source.append("return function(").append(Join(names, ", ")).append(") ");
  source.append("if ").append(Join(checks, " and ")).append(" then ");
  // The FFI call itself can only report a status, so a nonzero return makes the shim fetch the
  // message and raise it. Level 2 puts the error position at the script's call and not inside the
  // shim.
  source.append(Join(stores, " ")).append(" if fp(inb, outb) ~= 0 then error(lasterror(), 2) end ");
  source.append(ret);
  source.append(" end return cfn(").append(Join(names, ", ")).append(")");
  return source.append(" end");
}

// Gives the shims the message kept on the C++ side. Lua copies the text, so a later change to the
// stored error does not affect it.
int PureLastError(lua_State* L) {
  lua_pushstring(L, detail::PureError().c_str());
  return 1;
}

// Maps a slot to a registry reference, not to a stack index. Static operations go straight into
// the class table, while static properties have getter and setter tables of their own.
int SlotTable(const Registry::ClassSlot& slot, ClassRegistration::Slot which) {
  using S = ClassRegistration::Slot;
  switch (which) {
    case S::Method:
      return slot.methods;
    case S::Getter:
      return slot.getters;
    case S::Setter:
      return slot.setters;
    case S::Static:
      return slot.table;
    case S::StaticGetter:
      return slot.staticGetters;
    case S::StaticSetter:
      return slot.staticSetters;
  }
  return slot.methods;
}

}  // namespace

// Registering a class again is allowed: the tables are made the first time only, and later
// registrations add to them. On that path the path argument is ignored and the class keeps its
// first name.
ClassRegistration::ClassRegistration(LuaState& state, ClassInfo& info, std::string_view path)
    : state_(state), info_(info) {
  lua_State* L = state.L();
  Registry& registry = state.Classes();
  // The vector grows before a reference to the slot is taken, because resizing may move the slots.
  if (registry.classes.size() <= static_cast<size_t>(info.id)) {
    registry.classes.resize(static_cast<size_t>(info.id) + 1);
  }
  Registry::ClassSlot& slot = registry.classes[static_cast<size_t>(info.id)];
  if (slot.info != nullptr) return;  // registered already: add to the same tables
  info.path = std::string(path);
  // "Orvo.SavaManager" gives the name "SavaManager"; a path without a dot is used whole.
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
  // An existing table at this path is adopted rather than replaced, so a nested class registered
  // earlier stays reachable under it.
  PushPath(L, path);
  slot.table = NewRef(L);
  // Comes last because the builder reads all seven references, which must be filled by now.
  BuildLookups(L, slot, info.path);
}

// Binds a plain C function without a shim. The class's slot is certain to exist, since the
// constructor has filled it.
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
  // Plain C functions call faster than closures; a function bound a second time under another
  // name keeps that name in an upvalue.
  auto& names = state_.Classes().names;
  // If one function is bound first as "Orvo.A.Foo" and then as "Orvo.A.Bar", the second emplace
  // finds the Foo path and a closure carrying the Bar path is made. Binding it again as
  // "Orvo.A.Foo" finds an equal path and stays a plain function.
  if (const auto [it, added] = names.emplace(fn, full); added || it->second == full) {
    lua_pushcfunction(L, fn);
  } else {
    lua_pushlstring(L, full.data(), full.size());
    lua_pushcclosure(L, fn, 1);
  }
  // A raw set writes into the table itself, whatever metatable the class table has been given.
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

// Wraps the flat function in a Lua shim and stores the wrapper, not the C function, under the
// name.
void ClassRegistration::AddFlat(Slot which, std::string_view name, lua_CFunction fn,
                                const std::string& shape) {
  lua_State* L = state_.L();
  Registry& registry = state_.Classes();
  const std::string full = info_.path + "." + std::string(name);
  registry.names.emplace(fn, full);
  // Shims are compiled once per shape and kept in the registry.
  lua_getfield(L, LUA_REGISTRYINDEX, "orvo.shims");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    // One copy is consumed by storing the table in the registry; the other stays on the stack for
    // the lookup of the shape.
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, "orvo.shims");
  }
  lua_getfield(L, -1, shape.c_str());
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    const std::string source = ShimSource(shape);
    if (luaL_loadbuffer(L, source.data(), source.size(), "=orvo.shim") != 0) {
      throw std::logic_error("bad value shim for " + full + ": " + lua_tostring(L, -1));
    }
    // What is cached is the compiled chunk, not a wrapper. Each binding runs it anew and so gets a
    // closure around its own function, while the source is generated and parsed once per shape.
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, shape.c_str());
  }
  lua_pushcfunction(L, fn);
  for (const int meta : registry.valueMeta)
    lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
  // Eight arguments: the C function and the seven metatables. The call replaces the chunk and its
  // arguments with the finished wrapper.
  lua_call(L, 8, 1);
  // Stack: shims, wrapper.
  const Registry::ClassSlot& slot = *registry.Find(info_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, SlotTable(slot, which));
  lua_pushlstring(L, name.data(), name.size());
  // With the slot table and the name above it, the wrapper is third from the top.
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  // Removes the slot table, the wrapper and the shims table, leaving the stack as it was on entry.
  lua_pop(L, 3);
}

// Works like AddFlat but compiles a chunk for each function instead of sharing one per shape, and
// always stores into the class table, since pure functions are static.
void ClassRegistration::AddPure(std::string_view name, lua_CFunction fn, PureFunction pure,
                                const std::string& shape) {
  lua_State* L = state_.L();
  Registry& registry = state_.Classes();
  const std::string full = info_.path + "." + std::string(name);
  registry.names.emplace(fn, full);
  const std::string source = PureShimSource(shape);
  if (luaL_loadbuffer(L, source.data(), source.size(), "=orvo.pure") != 0) {
    throw std::logic_error("bad pure shim for " + full + ": " + lua_tostring(L, -1));
  }
  lua_pushcfunction(L, fn);
  // The function's address travels as light userdata, which the shim casts to a C function
  // pointer.
  lua_pushlightuserdata(L, reinterpret_cast<void*>(pure));
  lua_pushcfunction(L, &PureLastError);
  for (const int meta : registry.valueMeta)
    lua_rawgeti(L, LUA_REGISTRYINDEX, meta);
  // Ten arguments: the fallback function, the address, the error getter and the seven metatables.
  lua_call(L, 10, 1);
  const Registry::ClassSlot& slot = *registry.Find(info_);
  lua_rawgeti(L, LUA_REGISTRYINDEX, slot.table);
  lua_pushlstring(L, name.data(), name.size());
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 2);
}

// The cast turns a pointer to this class into one to the base, which may differ under multiple
// inheritance. Naming the same base twice keeps a single link, but the Lua tables are joined
// again.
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
  // The tables go in pairs, this class's first and the base's second. Static tables are not among
  // them, so this call does not pass on the base's static members.
  for (const int ref : {mine->methods, theirs->methods, mine->getters, theirs->getters,
                        mine->setters, theirs->setters}) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  }
  lua_call(L, 6, 0);
}

// Builds a fresh table each time, so adding an enum under a name already in use replaces the
// earlier one. If a key occurs twice in the list, the later value wins.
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

// Stores the number directly in the class table, next to the static operations, so a constant and
// an operation of the same name would overwrite each other.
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
  // The length is passed explicitly, so the view needs no terminator and may contain zero bytes.
  // Lua keeps its own copy, so the view need not outlive the call.
  lua_pushlstring(L, value.data(), value.size());
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

}  // namespace orvo::lua
