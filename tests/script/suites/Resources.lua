-- Loaders, holders, pools, sets and scenes as a game's scripts see them, in asset-bundle mode
-- (the game packed by `orvo pack`) or in loose-file mode, where the asset loaders give nil.
-- Lines "expect <text> at <frame>" ask the test program to find <text> logged on that frame
-- (the last "tick <frame>" printed before it).
local R = Orvo.ResourceManager
local eq, fails = check.eq, check.fails
local bundles = Orvo.ConfigManager.IsUseAssetBundle
local T = Engine.Time

local function frames(n, ticking)
  for _ = 1, n do
    coroutine.yield()
    if ticking then print('tick ' .. T.frameCount) end
  end
end

local asyncCalled = false
local suite = {}

function suite.a_loaders()
  local panel = R.LoadPrefab('Assets/OVAssets/UI/Panel.tpl', 'GameObject')
  local byClass = R.LoadPrefab('Assets/OVAssets/UI/Panel.tpl', Engine.GameObject)
  local wrapper = R.LoadAsset('Assets/OVBuilder/UI/icons/gold.asset')
  local sprite = R.LoadSprite('UI/icons/gold.png')
  R.LoadPrefabAsync('Assets/OVAssets/UI/Panel.tpl', 'GameObject', function() asyncCalled = true end)
  eq(R.LoadAudio('click'), nil, 'LoadAudio')
  eq(R.LoadSprite(''), nil, 'LoadSprite of an empty path')
  -- An absent path is absent, as an empty one is, for every loader.
  eq(R.LoadSprite(nil), nil, 'LoadSprite of nil')
  eq(R.LoadSprite(), nil, 'LoadSprite of nothing')
  eq(R.LoadAsset(nil), nil, 'LoadAsset of nil')
  eq(R.LoadPrefab(nil, 'GameObject'), nil, 'LoadPrefab of nil')
  eq(R.LoadPrefab('', Engine.GameObject), nil, 'LoadPrefab of an empty path')
  eq(R.LoadAssetBundle(nil, true), nil, 'LoadAssetBundle of nil')
  eq(R.LoadAudio(nil), nil, 'LoadAudio of nil')
  R.LoadPrefabAsync(nil, 'GameObject', nil)
  R.Instance:checkVersion()
  R.Instance:Dispose()
  if not bundles then
    for what, v in pairs({panel = panel, byClass = byClass, wrapper = wrapper, sprite = sprite}) do
      eq(v, nil, what .. ' in loose-file mode')
    end
    eq(R.LoadSprite('UI/zip.png'), nil, 'a missing sprite')
    return
  end
  local bundle = R.LoadAssetBundle('ovassets_ui_panel.tpl.ov', true)
  assert(bundle ~= nil, 'LoadAssetBundle')
  -- One holder, one proxy: identity and table keys work.
  assert(rawequal(bundle, R.LoadAssetBundle('ovassets_ui_panel.tpl.ov', false)), 'one proxy')
  assert(({[bundle] = true})[R.LoadAssetBundle('ovassets_ui_panel.tpl.ov', true)], 'a table key')
  eq(R.LoadAssetBundle('nope.ov', false), nil, 'a bundle in no search folder')
  eq(panel.RefCount, 1, 'a new holder')
  eq(panel.obj.name, 'Panel', 'the template')
  eq(byClass.obj, panel.obj, 'the same template by its class')
  eq(wrapper.sprite, sprite, 'the sprite inside its wrapper')
  eq(sprite.texture.width, 2, 'the sprite texture')
  eq(R.LoadPrefab('Assets/OVAssets/Data/motd.txt', 'TextAsset').obj.text, 'from the writable folder',
     'the writable folder before the package')
  eq(R.LoadPrefab('Assets/OVAssets/UI/Panel.tpl', 'Sprite'), nil, 'a template asked for as a sprite')
  eq(R.LoadSprite('UI/zip.png'), nil, 'a missing sprite')
  fails(function() R.LoadPrefab('Assets/OVAssets/UI/Panel.tpl', {}) end,
        'invalid arguments to Orvo.ResourceManager.LoadPrefab!')
end

function suite.b_holders()
  local go = Engine.GameObject.New('held')
  local ref = Orvo.RefObject.Create(go)
  eq(ref.obj, go, 'obj')
  eq(ref.RefCount, 1, 'RefCount')
  ref:DecreaseRefCount()
  eq(ref.RefCount, 2, 'DecreaseRefCount raises the count')
  ref:IncreaseRefCount()
  ref:IncreaseRefCount()
  eq(ref.RefCount, 0, 'IncreaseRefCount lowers it')
end

function suite.c_pool()
  local P = Orvo.ObjectPoolManager
  local parent = Engine.GameObject.New('Parent')
  parent.transform.position = Vector3.New(10, 0, 0)
  local copy = P.LoadPrefabAndInstantiate('Assets/OVAssets/UI/Panel.tpl', parent.transform)
  eq(P.LoadPrefabAndInstantiate('Assets/OVAssets/UI/None.tpl', nil), nil, 'a missing template')
  P.Instance:Dispose()
  if not bundles then
    eq(copy, nil, 'no templates in loose-file mode')
    return
  end
  eq(copy.transform.parent, parent.transform, 'the parent')
  eq(copy.transform.localPosition, Vector3.New(1, 2, 3), 'the local position of the template')
  local root = P.LoadPrefabAndInstantiate('Assets/OVAssets/UI/Panel.tpl', nil)
  eq(root.transform.parent, nil, 'no parent')
  P.DestoryObj(root, true)
  P.DestoryObj(copy, false)
  assert(not IsNull(root), 'destroyed at the end of the frame')
  frames(1)
  assert(IsNull(root) and IsNull(copy), 'destroyed')
end

function suite.d_sets()
  local sprites = Engine.GameObject.New('Sprites'):AddComponent('SpriteSet')
  eq(sprites:getSprite('UI/zop.png'), nil, 'a missing sprite')
  eq(sprites:getSprite('UI/zop.png'), nil, 'a missing sprite, from the cache')
  eq(sprites:getSprite('UI/zap.png', false), nil, 'not cached')
  eq(sprites:getSprite('UI/zap.png', false), nil, 'not cached, looked up again')
  if not bundles then return end
  local gold = sprites:getSprite('UI/icons/gold.png')
  eq(sprites:getSprite('UI/icons/gold.png', false), gold, 'cached')
  local panel = Orvo.SceneManager.Instance:LoadPrefabAndInstantiate('Assets/OVAssets/UI/Panel.tpl')
  local set = panel:GetComponent('GameObjectSet')
  local icon = panel.transform:Find('Icon').gameObject
  eq(set:getGameObject('icon'), icon, 'the first entry of a key')
  eq(set:getGameObject('ICON'), nil, 'keys are case-sensitive')
  eq(#set.objs, 3, 'entries')
  eq(set.objs[2].obj, panel, 'an entry naming the root')
  set:printAllKeys()
  eq(icon:GetComponent('Image').sprite, gold, 'the template shows the sprite')

  -- A live copy keeps every field; references into the tree point into the copy.
  icon:GetComponent('Image').color = Color.New(1, 0, 0, 0.5)
  icon:SetActive(false)
  local copy = Engine.Object.Instantiate(panel)
  local copyIcon = copy.transform:Find('Icon').gameObject
  local copySet = copy:GetComponent('GameObjectSet')
  assert(copy ~= panel and copyIcon ~= icon, 'a new tree')
  eq(copySet:getGameObject('icon'), copyIcon, "an entry names the copy's object")
  eq(copySet.objs[2].obj, copy, "an entry names the copy's root")
  eq(copySet.objs[3].key, 'b', 'the keys')
  eq(copyIcon.activeSelf, false, 'an inactive child stays inactive')
  eq(icon.transform.sizeDelta, Vector2.New(32, 32), 'the rect transform of the template')
  eq(copyIcon.transform.sizeDelta, Vector2.New(32, 32), 'the rect transform of the copy')
  eq(copyIcon:GetComponent('Image').sprite, gold, 'the sprite')
  eq(copyIcon:GetComponent('Image').color, Color.New(1, 0, 0, 0.5), 'the colour')
  local again = Engine.Object.Instantiate(copySet)  -- a component: the copy's counterpart
  eq(again:getGameObject('icon'), again.transform:Find('Icon').gameObject, 'a copy of a copy')
  eq(set:getGameObject('icon'), icon, 'the original is untouched')
end

function suite.e_bundleLifetime()
  if not bundles then return end
  R.LoadAssetBundle('ovassets_data_info.txt.ov', false)
  frames(20, true)  -- five seconds
  R.LoadAssetBundle('ovassets_data_info.txt.ov', false)
  print('expect ovassets_data_info.txt.ov AB Released at ' .. (T.frameCount + 39))
  frames(42, true)
  T.timeScale = 0
  R.LoadAssetBundle('ovassets_shaders_gray.shader.ov', false)
  frames(60, true)
  T.timeScale = 1  -- this frame's pass already counts the step
  print('expect ovassets_shaders_gray.shader.ov AB Released at ' .. (T.frameCount + 39))
  frames(42, true)
end

function suite.f_assetHolders()
  while T.frameCount % 100 ~= 50 do frames(1) end
  local next = T.frameCount + 50
  local a = Orvo.RefObject.Create(Engine.GameObject.New('holderA'))
  local b = Orvo.RefObject.Create(Engine.GameObject.New('holderB'))
  b:DecreaseRefCount()
  print('expect holderA Ref Released at ' .. next)
  frames(60, true)
  b:IncreaseRefCount()
  print('expect holderB Ref Released at ' .. (next + 100))
  frames(100, true)
  eq(a.RefCount + b.RefCount, 2, 'dropping a holder leaves its count')
end

function suite.z1_scenes()
  local S = Orvo.SceneManager.Instance
  eq(S.LuaCSCoroutine, S.LuaCSCoroutine, 'one routine host')
  eq(S:GetCurScene(), 'LaunchScene', 'the first scene')
  eq(S:LoadPrefabAndInstantiate('Assets/OVAssets/UI/None.tpl'), nil, 'a missing template')
  local calls = {}
  S:LoadSceneAsync('Second', function(what) calls[#calls + 1] = what .. '@' .. T.frameCount end)
  local started = T.frameCount
  eq(table.concat(calls, ','), 'start@' .. started, 'start at once')
  frames(8)
  eq(#calls, 2, 'two calls')
  eq(calls[2]:match('^finish@'), 'finish@', 'then finish')
  eq(S:GetCurScene(), 'Second', 'the loaded scene')
  S:LoadSceneAsync('Third')
  frames(6)
  eq(S:GetCurScene(), 'Third', 'an asynchronous load without a callback')
  S:LoadScene('Second')
  eq(S:GetCurScene(), 'Third', 'a single load applies on the next frame')
  frames(2)
  eq(S:GetCurScene(), 'Second', 'a single load')
  eq(asyncCalled, false, 'LoadPrefabAsync never calls back')
end

function suite.z2_dispose()
  local S = Orvo.SceneManager.Instance
  S:Dispose()
  S:LoadScene('Third')
  frames(2)
  eq(S:GetCurScene(), 'Third', 'scenes still load')
end

return suite
