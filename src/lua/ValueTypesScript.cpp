#include "lua/RuntimeScripts.h"

namespace orvo::lua {

// Value types are plain tables with fields (x, y, z ...) and a metatable that is also the
// type's table of operations. C++ reads and writes the fields; scripts get arithmetic,
// comparison and the usual helpers. Constants (Vector3.zero, Color.red ...) are fresh values on
// every read, so changing one never changes the constant.
const char* const kValueTypesScript = R"lua(
local sqrt, acos, asin, atan2, cos, sin, abs, min, max, floor =
  math.sqrt, math.acos, math.asin, math.atan2, math.cos, math.sin, math.abs, math.min, math.max,
  math.floor
local setmetatable, rawget, type, error, format = setmetatable, rawget, type, error, string.format
local rad2deg, deg2rad = 180 / math.pi, math.pi / 180
local kEpsilon = 1e-5

local function clamp01(t) if t < 0 then return 0 elseif t > 1 then return 1 end return t end

-- A value type: its table is the instances' metatable; constants are read through getters.
local function valuetype(name, constants)
  local T = {}
  T.__index = T
  T.__name = name
  setmetatable(T, {
    __call = function(cls, ...) return cls.New(...) end,
    __index = function(_, key)
      local c = constants[key]
      if c ~= nil then return c() end
      return nil
    end,
  })
  return T
end

---------------------------------------------------------------------------------------------
local V2c = {}
local Vector2 = valuetype("Vector2", V2c)
local function v2(x, y) return setmetatable({ x = x, y = y }, Vector2) end
function Vector2.New(x, y) return v2(x or 0, y or 0) end
V2c.zero = function() return v2(0, 0) end
V2c.one = function() return v2(1, 1) end
V2c.up = function() return v2(0, 1) end
V2c.down = function() return v2(0, -1) end
V2c.left = function() return v2(-1, 0) end
V2c.right = function() return v2(1, 0) end
function Vector2:Set(x, y) self.x, self.y = x or 0, y or 0 return self end
function Vector2:Get() return self.x, self.y end
function Vector2:Clone() return v2(self.x, self.y) end
function Vector2:SqrMagnitude() return self.x * self.x + self.y * self.y end
function Vector2:Magnitude() return sqrt(self.x * self.x + self.y * self.y) end
function Vector2:Normalized()
  local m = self:Magnitude()
  if m > kEpsilon then return v2(self.x / m, self.y / m) end
  return v2(0, 0)
end
function Vector2:Normalize()
  local n = self:Normalized()
  self.x, self.y = n.x, n.y
  return self
end
function Vector2.Dot(a, b) return a.x * b.x + a.y * b.y end
function Vector2.Distance(a, b) local dx, dy = a.x - b.x, a.y - b.y return sqrt(dx * dx + dy * dy) end
function Vector2.Lerp(a, b, t) t = clamp01(t) return v2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t) end
function Vector2.LerpUnclamped(a, b, t) return v2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t) end
function Vector2.Scale(a, b) return v2(a.x * b.x, a.y * b.y) end
function Vector2.Min(a, b) return v2(min(a.x, b.x), min(a.y, b.y)) end
function Vector2.Max(a, b) return v2(max(a.x, b.x), max(a.y, b.y)) end
function Vector2.Angle(a, b)
  local d = sqrt(a:SqrMagnitude() * b:SqrMagnitude())
  if d < 1e-15 then return 0 end
  return acos(max(-1, min(1, Vector2.Dot(a, b) / d))) * rad2deg
end
Vector2.__add = function(a, b) return v2(a.x + b.x, a.y + b.y) end
Vector2.__sub = function(a, b) return v2(a.x - b.x, a.y - b.y) end
Vector2.__mul = function(a, b)
  if type(a) == "number" then return v2(b.x * a, b.y * a) end
  if type(b) == "number" then return v2(a.x * b, a.y * b) end
  return v2(a.x * b.x, a.y * b.y)
end
Vector2.__div = function(a, b) return v2(a.x / b, a.y / b) end
Vector2.__unm = function(a) return v2(-a.x, -a.y) end
Vector2.__eq = function(a, b) local dx, dy = a.x - b.x, a.y - b.y return dx * dx + dy * dy < 1e-10 end
Vector2.__tostring = function(a) return format("(%.2f, %.2f)", a.x, a.y) end

---------------------------------------------------------------------------------------------
local V3c = {}
local Vector3 = valuetype("Vector3", V3c)
local function v3(x, y, z) return setmetatable({ x = x, y = y, z = z }, Vector3) end
function Vector3.New(x, y, z) return v3(x or 0, y or 0, z or 0) end
V3c.zero = function() return v3(0, 0, 0) end
V3c.one = function() return v3(1, 1, 1) end
V3c.up = function() return v3(0, 1, 0) end
V3c.down = function() return v3(0, -1, 0) end
V3c.left = function() return v3(-1, 0, 0) end
V3c.right = function() return v3(1, 0, 0) end
V3c.forward = function() return v3(0, 0, 1) end
V3c.back = function() return v3(0, 0, -1) end
function Vector3:Set(x, y, z) self.x, self.y, self.z = x or 0, y or 0, z or 0 return self end
function Vector3:Get() return self.x, self.y, self.z end
function Vector3:Clone() return v3(self.x, self.y, self.z) end
function Vector3:SqrMagnitude() return self.x * self.x + self.y * self.y + self.z * self.z end
function Vector3:Magnitude() return sqrt(self.x * self.x + self.y * self.y + self.z * self.z) end
function Vector3:Normalized()
  local m = self:Magnitude()
  if m > kEpsilon then return v3(self.x / m, self.y / m, self.z / m) end
  return v3(0, 0, 0)
end
function Vector3:Normalize()
  local n = self:Normalized()
  self.x, self.y, self.z = n.x, n.y, n.z
  return self
end
function Vector3.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z end
function Vector3.Cross(a, b)
  return v3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x)
end
function Vector3.Distance(a, b)
  local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
  return sqrt(dx * dx + dy * dy + dz * dz)
end
function Vector3.Lerp(a, b, t)
  t = clamp01(t)
  return v3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)
end
function Vector3.LerpUnclamped(a, b, t)
  return v3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t)
end
function Vector3.MoveTowards(a, b, maxDelta)
  local dx, dy, dz = b.x - a.x, b.y - a.y, b.z - a.z
  local d = sqrt(dx * dx + dy * dy + dz * dz)
  if d <= maxDelta or d < 1e-15 then return v3(b.x, b.y, b.z) end
  return v3(a.x + dx / d * maxDelta, a.y + dy / d * maxDelta, a.z + dz / d * maxDelta)
end
function Vector3.Scale(a, b) return v3(a.x * b.x, a.y * b.y, a.z * b.z) end
function Vector3.Min(a, b) return v3(min(a.x, b.x), min(a.y, b.y), min(a.z, b.z)) end
function Vector3.Max(a, b) return v3(max(a.x, b.x), max(a.y, b.y), max(a.z, b.z)) end
function Vector3.Angle(a, b)
  local d = sqrt(a:SqrMagnitude() * b:SqrMagnitude())
  if d < 1e-15 then return 0 end
  return acos(max(-1, min(1, Vector3.Dot(a, b) / d))) * rad2deg
end
function Vector3.Project(a, n)
  local s = Vector3.Dot(n, n)
  if s < 1e-15 then return v3(0, 0, 0) end
  local k = Vector3.Dot(a, n) / s
  return v3(n.x * k, n.y * k, n.z * k)
end
Vector3.__add = function(a, b) return v3(a.x + b.x, a.y + b.y, a.z + b.z) end
Vector3.__sub = function(a, b) return v3(a.x - b.x, a.y - b.y, a.z - b.z) end
Vector3.__mul = function(a, b)
  if type(a) == "number" then return v3(b.x * a, b.y * a, b.z * a) end
  if type(b) == "number" then return v3(a.x * b, a.y * b, a.z * b) end
  return v3(a.x * b.x, a.y * b.y, a.z * b.z)
end
Vector3.__div = function(a, b) return v3(a.x / b, a.y / b, a.z / b) end
Vector3.__unm = function(a) return v3(-a.x, -a.y, -a.z) end
Vector3.__eq = function(a, b)
  local dx, dy, dz = a.x - b.x, a.y - b.y, a.z - b.z
  return dx * dx + dy * dy + dz * dz < 1e-10
end
Vector3.__tostring = function(a) return format("(%.2f, %.2f, %.2f)", a.x, a.y, a.z) end

---------------------------------------------------------------------------------------------
local V4c = {}
local Vector4 = valuetype("Vector4", V4c)
local function v4(x, y, z, w) return setmetatable({ x = x, y = y, z = z, w = w }, Vector4) end
function Vector4.New(x, y, z, w) return v4(x or 0, y or 0, z or 0, w or 0) end
V4c.zero = function() return v4(0, 0, 0, 0) end
V4c.one = function() return v4(1, 1, 1, 1) end
function Vector4:Get() return self.x, self.y, self.z, self.w end
function Vector4:Clone() return v4(self.x, self.y, self.z, self.w) end
function Vector4:SqrMagnitude() return Vector4.Dot(self, self) end
function Vector4:Magnitude() return sqrt(Vector4.Dot(self, self)) end
function Vector4:Normalized()
  local m = self:Magnitude()
  if m > kEpsilon then return v4(self.x / m, self.y / m, self.z / m, self.w / m) end
  return v4(0, 0, 0, 0)
end
function Vector4.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Vector4.Lerp(a, b, t)
  t = clamp01(t)
  return v4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t)
end
Vector4.__add = function(a, b) return v4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w) end
Vector4.__sub = function(a, b) return v4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w) end
Vector4.__mul = function(a, b)
  if type(a) == "number" then a, b = b, a end
  return v4(a.x * b, a.y * b, a.z * b, a.w * b)
end
Vector4.__div = function(a, b) return v4(a.x / b, a.y / b, a.z / b, a.w / b) end
Vector4.__unm = function(a) return v4(-a.x, -a.y, -a.z, -a.w) end
Vector4.__eq = function(a, b) local d = a - b return Vector4.Dot(d, d) < 1e-10 end
Vector4.__tostring = function(a) return format("(%.2f, %.2f, %.2f, %.2f)", a.x, a.y, a.z, a.w) end

---------------------------------------------------------------------------------------------
local Qc = {}
local Quaternion = valuetype("Quaternion", Qc)
local function quat(x, y, z, w) return setmetatable({ x = x, y = y, z = z, w = w }, Quaternion) end
function Quaternion.New(x, y, z, w) return quat(x or 0, y or 0, z or 0, w or 1) end
Qc.identity = function() return quat(0, 0, 0, 1) end
local function qmul(a, b)
  return quat(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
              a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z)
end
-- Degrees; applied z, then x, then y (as the engine does).
function Quaternion.Euler(x, y, z)
  if type(x) == "table" then x, y, z = x.x, x.y, x.z end
  local hx, hy, hz = x * deg2rad * 0.5, y * deg2rad * 0.5, z * deg2rad * 0.5
  local qx = quat(sin(hx), 0, 0, cos(hx))
  local qy = quat(0, sin(hy), 0, cos(hy))
  local qz = quat(0, 0, sin(hz), cos(hz))
  return qmul(qmul(qy, qx), qz)
end
function Quaternion.AngleAxis(angle, axis)
  local n = axis:Normalized()
  local h = angle * deg2rad * 0.5
  local s = sin(h)
  return quat(n.x * s, n.y * s, n.z * s, cos(h))
end
function Quaternion:Get() return self.x, self.y, self.z, self.w end
function Quaternion:Clone() return quat(self.x, self.y, self.z, self.w) end
function Quaternion.Dot(a, b) return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w end
function Quaternion.Inverse(q)
  local n = Quaternion.Dot(q, q)
  if n <= 0 then return quat(0, 0, 0, 1) end
  return quat(-q.x / n, -q.y / n, -q.z / n, q.w / n)
end
function Quaternion.Angle(a, b)
  local d = min(abs(Quaternion.Dot(a, b)), 1)
  if d > 1 - 1e-6 then return 0 end
  return acos(d) * 2 * rad2deg
end
function Quaternion:Normalized()
  local m = sqrt(Quaternion.Dot(self, self))
  if m < 1e-15 then return quat(0, 0, 0, 1) end
  return quat(self.x / m, self.y / m, self.z / m, self.w / m)
end
function Quaternion.Lerp(a, b, t)
  t = clamp01(t)
  local s = Quaternion.Dot(a, b) < 0 and -1 or 1
  return quat(a.x + (b.x * s - a.x) * t, a.y + (b.y * s - a.y) * t, a.z + (b.z * s - a.z) * t,
              a.w + (b.w * s - a.w) * t):Normalized()
end
function Quaternion.Slerp(a, b, t)
  t = clamp01(t)
  local d = Quaternion.Dot(a, b)
  local bx, by, bz, bw = b.x, b.y, b.z, b.w
  if d < 0 then d, bx, by, bz, bw = -d, -bx, -by, -bz, -bw end
  if d > 0.9995 then return Quaternion.Lerp(a, quat(bx, by, bz, bw), t) end
  local theta = acos(d)
  local sa, sb = sin((1 - t) * theta) / sin(theta), sin(t * theta) / sin(theta)
  return quat(a.x * sa + bx * sb, a.y * sa + by * sb, a.z * sa + bz * sb, a.w * sa + bw * sb)
end
-- Euler angles in degrees (0..360), the inverse of Euler.
function Quaternion:ToEulerAngles()
  local x, y, z, w = self.x, self.y, self.z, self.w
  local sx = 2 * (w * x - y * z)
  local ex
  if abs(sx) >= 1 then ex = (sx > 0 and 90 or -90) else ex = asin(sx) * rad2deg end
  local ey = atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)) * rad2deg
  local ez = atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)) * rad2deg
  local function wrap(a) return a - floor(a / 360) * 360 end
  return Vector3.New(wrap(ex), wrap(ey), wrap(ez))
end
Quaternion.__mul = function(a, b)
  if getmetatable(b) == Vector3 then
    local ux, uy, uz = a.x, a.y, a.z
    local tx, ty, tz = 2 * (uy * b.z - uz * b.y), 2 * (uz * b.x - ux * b.z), 2 * (ux * b.y - uy * b.x)
    return v3(b.x + a.w * tx + uy * tz - uz * ty, b.y + a.w * ty + uz * tx - ux * tz,
              b.z + a.w * tz + ux * ty - uy * tx)
  end
  return qmul(a, b)
end
Quaternion.__eq = function(a, b) return Quaternion.Dot(a, b) > 1 - 1e-6 end
Quaternion.__tostring = function(a) return format("(%.5f, %.5f, %.5f, %.5f)", a.x, a.y, a.z, a.w) end

---------------------------------------------------------------------------------------------
local Cc = {}
local Color = valuetype("Color", Cc)
local function color(r, g, b, a) return setmetatable({ r = r, g = g, b = b, a = a }, Color) end
function Color.New(r, g, b, a) return color(r or 0, g or 0, b or 0, a or 1) end
Cc.red = function() return color(1, 0, 0, 1) end
Cc.green = function() return color(0, 1, 0, 1) end
Cc.blue = function() return color(0, 0, 1, 1) end
Cc.white = function() return color(1, 1, 1, 1) end
Cc.black = function() return color(0, 0, 0, 1) end
Cc.yellow = function() return color(1, 0.92156863, 0.015686275, 1) end
Cc.cyan = function() return color(0, 1, 1, 1) end
Cc.magenta = function() return color(1, 0, 1, 1) end
Cc.gray = function() return color(0.5, 0.5, 0.5, 1) end
Cc.grey = Cc.gray
Cc.clear = function() return color(0, 0, 0, 0) end
function Color:Get() return self.r, self.g, self.b, self.a end
function Color:Clone() return color(self.r, self.g, self.b, self.a) end
function Color.Lerp(a, b, t)
  t = clamp01(t)
  return color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t)
end
Color.__add = function(a, b) return color(a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a) end
Color.__sub = function(a, b) return color(a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a) end
Color.__mul = function(a, b)
  if type(a) == "number" then a, b = b, a end
  if type(b) == "number" then return color(a.r * b, a.g * b, a.b * b, a.a * b) end
  return color(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a)
end
Color.__div = function(a, b) return color(a.r / b, a.g / b, a.b / b, a.a / b) end
Color.__eq = function(a, b)
  return abs(a.r - b.r) < kEpsilon and abs(a.g - b.g) < kEpsilon and abs(a.b - b.b) < kEpsilon and
         abs(a.a - b.a) < kEpsilon
end
Color.__tostring = function(c) return format("RGBA(%.3f, %.3f, %.3f, %.3f)", c.r, c.g, c.b, c.a) end

---------------------------------------------------------------------------------------------
local Bounds = valuetype("Bounds", {})
-- A box from its centre and its size (extents are half the size).
function Bounds.New(center, size)
  center = center or v3(0, 0, 0)
  size = size or v3(0, 0, 0)
  return setmetatable({ center = v3(center.x, center.y, center.z),
                        extents = v3(size.x * 0.5, size.y * 0.5, size.z * 0.5) }, Bounds)
end
function Bounds:GetSize() return self.extents * 2 end
function Bounds:GetMin() return self.center - self.extents end
function Bounds:GetMax() return self.center + self.extents end
function Bounds:Contains(p)
  local lo, hi = self:GetMin(), self:GetMax()
  return p.x >= lo.x and p.y >= lo.y and p.z >= lo.z and p.x <= hi.x and p.y <= hi.y and p.z <= hi.z
end
function Bounds:Intersects(o)
  local a0, a1, b0, b1 = self:GetMin(), self:GetMax(), o:GetMin(), o:GetMax()
  return a0.x <= b1.x and a1.x >= b0.x and a0.y <= b1.y and a1.y >= b0.y and a0.z <= b1.z and a1.z >= b0.z
end
function Bounds:Encapsulate(p)
  local lo, hi = Vector3.Min(self:GetMin(), p), Vector3.Max(self:GetMax(), p)
  self.center = (lo + hi) * 0.5
  self.extents = (hi - lo) * 0.5
  return self
end
Bounds.__eq = function(a, b) return a.center == b.center and a.extents == b.extents end
Bounds.__tostring = function(b)
  return "Center: " .. tostring(b.center) .. ", Extents: " .. tostring(b.extents)
end

---------------------------------------------------------------------------------------------
local Rect = valuetype("Rect", {})
function Rect.New(x, y, width, height)
  return setmetatable({ x = x or 0, y = y or 0, width = width or 0, height = height or 0 }, Rect)
end
function Rect:GetCenter() return v2(self.x + self.width / 2, self.y + self.height / 2) end
function Rect:GetSize() return v2(self.width, self.height) end
function Rect:GetMin() return v2(self.x, self.y) end
function Rect:GetMax() return v2(self.x + self.width, self.y + self.height) end
function Rect:Contains(p)
  return p.x >= self.x and p.x < self.x + self.width and p.y >= self.y and p.y < self.y + self.height
end
function Rect:Overlaps(o)
  return o.x < self.x + self.width and o.x + o.width > self.x and o.y < self.y + self.height and
         o.y + o.height > self.y
end
Rect.__eq = function(a, b) return a.x == b.x and a.y == b.y and a.width == b.width and a.height == b.height end
Rect.__tostring = function(r)
  return format("(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", r.x, r.y, r.width, r.height)
end

---------------------------------------------------------------------------------------------
-- Properties read as fields, as script authors write them (v.magnitude, q.eulerAngles),
-- computed on every read; methods and constants are found first.
local function properties(T, getters)
  T.__index = function(self, key)
    local found = T[key]
    if found ~= nil then return found end
    local get = getters[key]
    if get ~= nil then return get(self) end
    return nil
  end
end
for _, V in ipairs({ Vector2, Vector3, Vector4 }) do
  properties(V, { magnitude = V.Magnitude, sqrMagnitude = V.SqrMagnitude, normalized = V.Normalized })
end
properties(Quaternion, { eulerAngles = Quaternion.ToEulerAngles, normalized = Quaternion.Normalized })

return Vector2, Vector3, Vector4, Quaternion, Color, Bounds, Rect
)lua";

}  // namespace orvo::lua
