#include "lua/RuntimeScripts.h"

namespace orvo::lua {

// Lookups are Lua closures over plain tables: LuaJIT compiles them into the caller's trace,
// which costs less than a C dispatcher. Methods come first, then property getters; bases are
// reached through the tables' own metatables.
const char* const kClassScript = R"lua(
local error, tostring, setmetatable, getmetatable = error, tostring, setmetatable, getmetatable

local function build(mt, methods, getters, setters, class, sgetters, ssetters, path)
  mt.__index = function(self, key)
    local m = methods[key]
    if m ~= nil then return m end
    local g = getters[key]
    if g ~= nil then return g(self) end
    return nil
  end
  mt.__newindex = function(self, key, value)
    local s = setters[key]
    if s ~= nil then return s(self, value) end
    if getters[key] ~= nil then
      error(path .. "." .. tostring(key) .. " is read-only", 2)
    end
    error(path .. " has no field '" .. tostring(key) .. "'", 2)
  end
  setmetatable(class, {
    __index = function(_, key)
      local g = sgetters[key]
      if g ~= nil then return g() end
      return methods[key]
    end,
    __newindex = function(_, key, value)
      local s = ssetters[key]
      if s ~= nil then return s(value) end
      if sgetters[key] ~= nil then
        error(path .. "." .. tostring(key) .. " is read-only", 2)
      end
      error(path .. " has no static field '" .. tostring(key) .. "'", 2)
    end,
    __call = function(cls, ...)
      local new = rawget(cls, "New")
      if new == nil then error(path .. " has no constructor", 2) end
      return new(...)
    end,
    __tostring = function() return path end,
  })
end

-- A table's lookups reach every base in the order the bases were added.
local function link(mine, theirs)
  local meta = getmetatable(mine)
  if meta == nil then
    setmetatable(mine, { __index = theirs, bases = { theirs } })
    return
  end
  local bases = meta.bases
  bases[#bases + 1] = theirs
  meta.__index = function(_, key)
    for i = 1, #bases do
      local v = bases[i][key]
      if v ~= nil then return v end
    end
    return nil
  end
end

local function inherit(methods, baseMethods, getters, baseGetters, setters, baseSetters)
  link(methods, baseMethods)
  link(getters, baseGetters)
  link(setters, baseSetters)
end

return build, inherit
)lua";

}  // namespace orvo::lua
