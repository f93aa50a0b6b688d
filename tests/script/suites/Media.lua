-- Sound through the script API: the sound manager's player, its sounds and music players. The
-- test program plays the game with its audio captured and measures what was heard.
local eq = check.eq
local T = Engine.Time

local frames = support.frames

local suite = {}

function suite.a_soundIsPlayedAtTheVolumeSet()
  local audio = Orvo.SoundManager.Instance:GetAudioPlayer()
  assert(audio ~= nil, 'the sound manager has a player')
  audio:PreLoadSounds({'sfx/beep.wav'}, 0)
  frames(1)
  print(string.format('beep starts at %.3f', T.unscaledTime))
  audio:PlaySound('sfx/beep.wav', false)
  audio:SetSoundVolume('sfx/beep.wav', 0.5)
  frames(6)  -- the half-second beep at 0.1 s a frame, and a little silence
end

function suite.b_musicLoopsOnItsPlayer()
  local audio = Orvo.SoundManager.Instance:GetAudioPlayer()
  audio:Play('bgm/theme.ogg', true, 1)
  eq(audio:IsPlaying(1), false, 'loading')
  frames(1)
  eq(audio:IsPlaying(1), true, 'ready and started')
  eq(audio:IsLoop(1), true, 'looping')
  eq(audio:GetDuration('bgm/theme.ogg'), 300, 'its length in milliseconds')
  frames(10)
  eq(audio:IsPlaying(1), true, 'still playing after three ends')
  audio:Stop(1)
  eq(audio:IsPlaying(1), false, 'stopped')
  eq(audio:GetCurrentPosition(7), 0, 'a player never used')
end

function suite.c_releaseTakesANameOrAList()
  local audio = Orvo.SoundManager.Instance:GetAudioPlayer()
  audio:Release('bgm/theme.ogg')
  audio:Release({'bgm/theme.ogg', 'none.ogg'})
  eq(audio:GetDuration('bgm/theme.ogg'), 0, 'released')
  check.fails(function() audio:Release(5) end, 'invalid arguments to Orvo.IAudioPlayer.Release!')
  Orvo.SoundManager.Instance:Dispose()
end

function suite.d_aVideoReportsItsLengthThenItsEnd()
  eq(Orvo.MovieManager.IsSkipVideo(), false, 'videos are never skipped')
  Orvo.MovieManager.SearchAllMovieConfig({intro = {skip = true}})
  local object = Engine.GameObject.New('Movie', 'RectTransform')
  object:AddComponent('RawImage')
  local player = object:AddComponent('OVVideoPlayer')
  local events = {}
  player:RegisterEvent(function(value, what) events[#events + 1] = what .. ' ' .. value end)
  player:Play('clip.mp4')
  for _ = 1, 40 do
    if #events >= 2 then break end
    frames(1)
  end
  eq(#events, 2, 'two events')
  assert(events[1]:find('^length 2%d%d%d$') or events[1]:find('^length 19%d%d$'), events[1])
  eq(events[2], 'finish 0', 'the end')
  player:Clear()
  check.fails(function() player:Play(5) end, 'invalid arguments to Orvo.OVVideoPlayer.Play!')
end

function suite.e_theEnginePlayerAndSources()
  local object = Engine.GameObject.New('Speaker')
  local player = object:AddComponent('OVAudioPlayerEngine')
  player:Init()
  eq(player:IsLoop(0), true, 'music sources loop')
  eq(player:IsPlaying(0), false, 'nothing played yet')
  player:Play('bgm/theme.ogg', false, 0)
  eq(player:IsPlaying(0), true, 'playing')
  eq(player:GetDuration('bgm/theme.ogg'), 300, 'the clip from the packaged files')
  eq(player:GetDuration('missing.ogg'), 0, 'no clip')
  player:Stop(0)
  local source = object:AddComponent('AudioSource')
  source.volume = 2
  eq(source.volume, 1, 'the volume is clamped')
  eq(source.isPlaying, false, 'no clip')
  Engine.AudioListener.volume = 0.5
  eq(Engine.AudioListener.volume, 0.5, 'the listener volume')
  Engine.AudioListener.volume = 1
end

return suite
