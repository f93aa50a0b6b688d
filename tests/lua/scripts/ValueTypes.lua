-- Value types: construction, arithmetic, comparison, the usual helpers, fresh constants.
local T = {}

local function near(a, b, eps) return math.abs(a - b) < (eps or 1e-4) end

function T.Vector3Arithmetic()
  local a, b = Vector3.New(1, 2, 3), Vector3(4, 5, 6)
  assert(a + b == Vector3.New(5, 7, 9))
  assert(b - a == Vector3.New(3, 3, 3))
  assert(a * 2 == Vector3.New(2, 4, 6) and 2 * a == a * 2)
  assert(b / 2 == Vector3.New(2, 2.5, 3))
  assert(-a == Vector3.New(-1, -2, -3))
  assert(Vector3.Dot(a, b) == 32)
  assert(Vector3.Cross(Vector3.right, Vector3.up) == Vector3.forward)
  assert(near(Vector3.New(3, 4, 0):Magnitude(), 5))
  assert(Vector3.New(0, 0, 9):Normalized() == Vector3.forward)
  assert(near(Vector3.Distance(Vector3.zero, Vector3.New(0, 3, 4)), 5))
  assert(Vector3.Lerp(Vector3.zero, Vector3.one, 2) == Vector3.one)
  assert(Vector3.LerpUnclamped(Vector3.zero, Vector3.one, 2) == Vector3.New(2, 2, 2))
  assert(near(Vector3.Angle(Vector3.right, Vector3.up), 90))
  assert(tostring(a) == '(1.00, 2.00, 3.00)')
end

function T.ConstantsAreFreshValues()
  local z = Vector3.zero
  z.x = 5
  assert(Vector3.zero.x == 0)
  assert(Engine.Vector3 == Vector3)
  assert(Color.red == Color.New(1, 0, 0, 1) and Color.clear.a == 0)
end

function T.Vector2And4()
  assert(Vector2.New(1, 2) + Vector2.one == Vector2.New(2, 3))
  assert(near(Vector2.New(3, 4):Magnitude(), 5))
  assert(Vector4.New(1, 2, 3, 4) * 2 == Vector4.New(2, 4, 6, 8))
  assert(Vector4.Dot(Vector4.one, Vector4.one) == 4)
end

function T.QuaternionEulerAndRotation()
  local q = Quaternion.Euler(0, 90, 0)
  local v = q * Vector3.forward
  assert(v == Vector3.right, tostring(v))
  local e = q:ToEulerAngles()
  assert(near(e.y, 90), tostring(e))
  assert(Quaternion.identity * q == q)
  assert(near(Quaternion.Angle(Quaternion.identity, q), 90))
  assert(Quaternion.Inverse(q) * q == Quaternion.identity)
  assert(Quaternion.Slerp(Quaternion.identity, q, 0.5) == Quaternion.Euler(0, 45, 0))
  assert(Quaternion.AngleAxis(90, Vector3.up) == q)
end

function T.PropertiesReadAsFields()
  for _, case in ipairs({
    {v = Vector2.New(3, 4), unit = Vector2.New(0.6, 0.8)},
    {v = Vector3.New(0, 3, 4), unit = Vector3.New(0, 0.6, 0.8)},
    {v = Vector4.New(0, 0, 3, 4), unit = Vector4.New(0, 0, 0.6, 0.8)},
  }) do
    local v = case.v
    assert(near(v.magnitude, 5) and near(v.sqrMagnitude, 25), tostring(v))
    assert(v.normalized == case.unit and v.magnitude == v:Magnitude(), tostring(v))
    assert(v.x ~= nil and v.nothing == nil and v.Dot ~= nil)  -- fields, absent keys, methods
    assert(near(v.magnitude, 5), 'reading a property leaves the value as it was')
  end
  assert(Vector3.zero.normalized == Vector3.zero)
  local q = Quaternion.New(0, 0, 0, 2)
  assert(q.normalized == Quaternion.identity)
  -- Quaternion.Euler and back, degrees 0..360, for angles away from the poles.
  for _, e in ipairs({Vector3.New(10, 20, 30), Vector3.New(350, 185, 5), Vector3.New(0, 0, 0)}) do
    local back = Quaternion.Euler(e).eulerAngles
    assert(near(back.x, e.x, 1e-3) and near(back.y, e.y, 1e-3) and near(back.z, e.z, 1e-3),
           tostring(e) .. ' -> ' .. tostring(back))
  end
end

function T.ColorBoundsRect()
  assert(Color.Lerp(Color.black, Color.white, 0.5) == Color.New(0.5, 0.5, 0.5, 1))
  assert(Color.red * 0.5 == Color.New(0.5, 0, 0, 0.5))
  local b = Bounds.New(Vector3.zero, Vector3.New(2, 2, 2))
  assert(b:Contains(Vector3.one) and not b:Contains(Vector3.New(2, 0, 0)))
  b:Encapsulate(Vector3.New(3, 0, 0))
  assert(b:GetMax().x == 3 and b:GetMin().x == -1)
  local r = Rect.New(0, 0, 10, 5)
  assert(r:Contains(Vector2.New(9, 4)) and not r:Contains(Vector2.New(10, 4)))
  assert(r:Overlaps(Rect.New(9, 4, 3, 3)))
end

function T.ValueTypesCrossToCppAndBack()
  local go = Engine.GameObject.New('v')
  local t = go.transform
  t.localPosition = Vector3.New(1, 2, 3)
  local p = t.localPosition
  assert(getmetatable(p) == Vector3 and p == Vector3.New(1, 2, 3))
  t.localRotation = Quaternion.Euler(0, 90, 0)
  assert(t.localRotation == Quaternion.Euler(0, 90, 0))
  t.localScale = Vector3.New(2, 2, 2)
  assert(t:TransformPoint(Vector3.forward) == Vector3.New(3, 2, 3), tostring(t:TransformPoint(Vector3.forward)))
  local ok, err = pcall(function() t.localPosition = 5 end)
  assert(not ok and err:find('invalid arguments to Engine.Transform.localPosition!'), err)
  Engine.Object.Destroy(go)
end

return T
