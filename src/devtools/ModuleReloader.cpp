/*
 * Swaps the code of a loaded Lua module inside a running state, with C++ as a thin shell around a
 * reloader written in Lua. LoadedKeys finds the names a module is registered under, and Reload
 * hands one of them with the new source to the script, which PushReloader compiles once and keeps.
 * The script runs the new chunk, lists the old functions, patches the old table, joins upvalues,
 * calls the hook and last retargets remaining references. Listing must precede patching, which
 * overwrites the fields through which the old functions are found. Patching records the fields it
 * changes, so a raising hook can be rolled back.
 */
#include "devtools/ModuleReloader.h"

#include <lua.hpp>

#include <algorithm>

#include "lua/LuaState.h"

namespace orvo::devtools {
namespace {

// Registry field under which the compiled reload function is kept, one per Lua state.
constexpr const char* kRegistryKey = "orvo.reload";

// The reload in Lua, where tables, upvalues and the undo log are natural. Returns a function
// (key, code, chunkName) -> true | false, message.
constexpr const char* kReloadScript = R"LUA(
local loaded = package.loaded
local getupvalue, setupvalue, upvaluejoin = debug.getupvalue, debug.setupvalue, debug.upvaluejoin
local getinfo, getmetatable, getregistry = debug.getinfo, debug.getmetatable, debug.getregistry
local type, next, rawget, rawset, pcall, tostring = type, next, rawget, rawset, pcall, tostring

local function isLua(f) return getinfo(f, 'S').what ~= 'C' end

-- The functions of a module: those in its table tree and the local functions they use.
local function functionsOf(root)
  local out, seen, stack = {}, {}, {root}
  while #stack > 0 do
    local v = stack[#stack]
    stack[#stack] = nil
    if not seen[v] then
      seen[v] = true
      if type(v) == 'table' then
        for _, x in next, v do
          if type(x) == 'table' or type(x) == 'function' then stack[#stack + 1] = x end
        end
      elseif isLua(v) then
        out[#out + 1] = v
        local i = 1
        while true do
          local name, x = getupvalue(v, i)
          if not name then break end
          if type(x) == 'function' then stack[#stack + 1] = x end
          i = i + 1
        end
      end
    end
  end
  return out
end

-- New functions share the old ones' upvalues by name (module locals keep their values); local
-- functions stay new, since they are code. An upvalue holding a table of the new module that
-- was patched into an old one (the module table itself, its classes) is pointed at the old one.
local function carryState(oldFunctions, fresh, tables)
  local state = {}
  for _, f in next, oldFunctions do
    local i = 1
    while true do
      local name, x = getupvalue(f, i)
      if not name then break end
      if name ~= '' and type(x) ~= 'function' and state[name] == nil then state[name] = {f, i} end
      i = i + 1
    end
  end
  for _, f in next, functionsOf(fresh) do
    local i = 1
    while true do
      local name, x = getupvalue(f, i)
      if not name then break end
      local s = type(x) ~= 'function' and state[name]
      if tables[x] then
        setupvalue(f, i, tables[x])
      elseif s then
        upvaluejoin(f, i, s[1], s[2])
      end
      i = i + 1
    end
  end
end

local function patch(old, fresh, undo, replaced, tables)
  local seen, pairsToDo = {}, {{old, fresh}}
  while #pairsToDo > 0 do
    local p = pairsToDo[#pairsToDo]
    pairsToDo[#pairsToDo] = nil
    local o, n = p[1], p[2]
    if not seen[o] then
      seen[o] = true
      tables[n] = o
      for k, v in next, n do
        local ov = rawget(o, k)
        if type(v) == 'function' then
          if ov ~= v then
            undo[#undo + 1] = {o, k, ov}
            rawset(o, k, v)
            if type(ov) == 'function' then replaced[ov] = v end
          end
        elseif type(v) == 'table' and type(ov) == 'table' then
          pairsToDo[#pairsToDo + 1] = {ov, v}
        elseif ov == nil then
          undo[#undo + 1] = {o, k, nil}
          rawset(o, k, v)
        end
      end
    end
  end
end

-- Points references to replaced functions (table fields and upvalues reachable from the globals
-- and the registry) at their new versions.
local function retarget(replaced)
  if next(replaced) == nil then return end
  local seen, stack = {}, {_G, getregistry()}
  while #stack > 0 do
    local v = stack[#stack]
    stack[#stack] = nil
    if not seen[v] then
      seen[v] = true
      if type(v) == 'table' then
        for k, x in next, v do
          local r = replaced[x]
          if r then rawset(v, k, r); x = r end
          if (type(x) == 'table' or type(x) == 'function') and not seen[x] then stack[#stack + 1] = x end
          if type(k) == 'table' and not seen[k] then stack[#stack + 1] = k end
        end
        local mt = getmetatable(v)
        if mt and not seen[mt] then stack[#stack + 1] = mt end
      elseif type(v) == 'function' and isLua(v) then
        local i = 1
        while true do
          local name, x = getupvalue(v, i)
          if not name then break end
          local r = replaced[x]
          if r then setupvalue(v, i, r); x = r end
          if (type(x) == 'table' or type(x) == 'function') and not seen[x] then stack[#stack + 1] = x end
          i = i + 1
        end
      end
    end
  end
end

return function(key, code, chunkName)
  local chunk, err = loadstring(code, chunkName)
  if not chunk then return false, err end
  local old = loaded[key]
  local ok, result = pcall(chunk, key)
  local fresh = result
  if fresh == nil and loaded[key] ~= old then fresh = loaded[key] end
  loaded[key] = old
  if not ok then return false, tostring(result) end
  if fresh == nil then fresh = true end
  local replaced = {}
  if type(old) ~= 'table' or type(fresh) ~= 'table' then
    loaded[key] = fresh
    if type(old) == 'function' and type(fresh) == 'function' then replaced[old] = fresh end
    retarget(replaced)
    return true
  end
  local oldFunctions = functionsOf(old)
  local undo, tables = {}, {}
  patch(old, fresh, undo, replaced, tables)
  carryState(oldFunctions, fresh, tables)
  local hook = rawget(old, '__reload')
  if type(hook) == 'function' then
    local hookOk, hookErr = pcall(hook, fresh)
    if not hookOk then
      for i = #undo, 1, -1 do rawset(undo[i][1], undo[i][2], undo[i][3]) end
      return false, tostring(hookErr)
    end
  end
  retarget(replaced)
  return true
end
)LUA";

// Pushes the reload function, compiling it the first time in this state.
bool PushReloader(lua_State* L, std::string& error) {
  // The registry is shared by all coroutines of a state, so a function stored from one thread is
  // found from any other.
  lua_getfield(L, LUA_REGISTRYINDEX, kRegistryKey);
  if (lua_isfunction(L, -1)) return true;
  lua_pop(L, 1);
  // Two steps: loading leaves the compiled chunk on the stack, and calling it leaves the function
  // it returns. Whichever step fails leaves one error value instead, so a single pop cleans up
  // after both.
  if (luaL_loadbuffer(L, kReloadScript, std::char_traits<char>::length(kReloadScript),
                      "=orvo.reload") != 0 ||
      lua_pcall(L, 0, 1, 0) != 0) {
    // lua_tostring gives null for an error value that is neither string nor number, and a
    // std::string must not be built from null.
    error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "the reloader does not start";
    lua_pop(L, 1);
    return false;
  }
  // lua_setfield pops what it stores, so a copy is stored and the original stays on the stack for
  // the caller.
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, kRegistryKey);
  return true;
}

}  // namespace

// Walks package.loaded and compares each key with its dots turned into slashes. For
// "Game/ui/Login" both "Game.ui.Login" and "Game/ui/Login" match, and both are returned if the
// module was required under both spellings.
std::vector<std::string> ModuleReloader::LoadedKeys(lua::LuaState& state,
                                                    const std::string& slashName) {
  lua_State* L = state.L();
  std::vector<std::string> keys;
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "loaded");
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    // The type is checked first because lua_tostring would turn a number key into a string in
    // place, which breaks the lua_next traversal.
    if (lua_type(L, -2) == LUA_TSTRING) {
      std::string key = lua_tostring(L, -2);
      std::string slashed = key;
      std::replace(slashed.begin(), slashed.end(), '.', '/');
      if (slashed == slashName) keys.push_back(std::move(key));
    }
    // Drops the value and leaves the key, from which lua_next continues.
    lua_pop(L, 1);
  }
  lua_pop(L, 2);
  // lua_next visits keys in no defined order; sorting makes the result repeatable.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The script puts package.loaded[key] back to the old value straight after running the chunk, so a
// chunk that raises does not change the registration. If the chunk returns nothing, a value it
// newly stored under its key counts as the result, else true. With an old table { count = 5, f =
// f1 } and a new one { count = 0, f = f2, g = g1 }, the old table ends as { count = 5, f = f2, g =
// g1 }. The hook is looked up after the patch, so a __reload defined by the new version is the one
// that runs.
ModuleReloader::Outcome ModuleReloader::Reload(lua::LuaState& state, const std::string& key,
                                               const std::string& code,
                                               const std::string& chunkName) {
  // On the thread calls from C++ use, so that scripts see what they see in any such call.
  lua_State* L = state.CallerThread();
  const int top = lua_gettop(L);
  Outcome outcome;
  if (!PushReloader(L, outcome.error)) return outcome;
  // Passed with explicit lengths, so zero bytes in the source do not cut it short.
  lua_pushlstring(L, key.data(), key.size());
  lua_pushlstring(L, code.data(), code.size());
  lua_pushlstring(L, chunkName.data(), chunkName.size());
  // Asks for exactly two results, so Lua pads a lone true with nil and the flag is at -2 in every
  // case. A failure of the call itself means the reload script raised, not that it reported false.
  if (lua_pcall(L, 3, 2, 0) != 0) {
    outcome.error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "the reload failed";
  } else if (lua_toboolean(L, -2)) {
    outcome.ok = true;
  } else {
    outcome.error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "the reload failed";
  }
  // Drops the results or the error, whichever branch was taken, so the caller's stack is
  // unchanged.
  lua_settop(L, top);
  return outcome;
}

}  // namespace orvo::devtools
