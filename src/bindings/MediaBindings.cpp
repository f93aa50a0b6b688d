// Orvo classes of media: the audio players and the sound manager.
#include "bindings/BindingList.h"
#include "engine/audio/AudioSource.h"
#include "lua/Class.h"
#include "media/MovieManager.h"
#include "media/OVAudioPlayerAndroid.h"
#include "media/OVAudioPlayerEngine.h"
#include "media/OVVideoPlayer.h"
#include "media/SoundManager.h"

namespace orvo::bindings {
namespace {

using Orvo::IAudioPlayer;
using ReleaseOne = void (IAudioPlayer::*)(const std::string&);
using ReleaseMany = void (IAudioPlayer::*)(const std::vector<std::string>&);

// All player methods are bound once, on the interface. The Android, engine and iOS classes further
// down add a script name and a base but no methods, so a method added to IAudioPlayer needs one
// new line here and none on the players.
void BindAudioPlayers(lua::LuaState& state) {
  // Release is overloaded in C++, so its bare address would be ambiguous. The two casts pick the
  // form taking one string and the form taking a list of strings, and both go under one script
  // name, where the argument decides between them. The casts must match the declared signatures
  // exactly or the file no longer compiles.
  lua::Class<IAudioPlayer>(state, "Orvo.IAudioPlayer")
      .Base<engine::Behaviour>()
      .Method<&IAudioPlayer::Init>("Init")
      .Method<&IAudioPlayer::Dispose>("Dispose")
      .Method<&IAudioPlayer::PreLoadSounds>("PreLoadSounds")
      .Method<&IAudioPlayer::UnloadSound>("UnloadSound")
      .Method<&IAudioPlayer::PlaySound>("PlaySound")
      .Method<&IAudioPlayer::StopSound>("StopSound")
      .Method<&IAudioPlayer::PauseSound>("PauseSound")
      .Method<&IAudioPlayer::PauseAllSounds>("PauseAllSounds")
      .Method<&IAudioPlayer::ResumeSound>("ResumeSound")
      .Method<&IAudioPlayer::ResumeAllSounds>("ResumeAllSounds")
      .Method<&IAudioPlayer::SetSoundLoop>("SetSoundLoop")
      .Method<&IAudioPlayer::SetSoundPriority>("SetSoundPriority")
      .Method<&IAudioPlayer::SetSoundRate>("SetSoundRate")
      .Method<&IAudioPlayer::SetSoundVolume>("SetSoundVolume")
      .Method<&IAudioPlayer::Play>("Play")
      .Method<&IAudioPlayer::Stop>("Stop")
      .Method<&IAudioPlayer::Pause>("Pause")
      .Method<&IAudioPlayer::Resume>("Resume")
      .Method<&IAudioPlayer::PauseAll>("PauseAll")
      .Method<&IAudioPlayer::ResumeAll>("ResumeAll")
      .Method<&IAudioPlayer::SetVolume>("SetVolume")
      .Method<&IAudioPlayer::GetCurrentPosition>("GetCurrentPosition")
      .Method<&IAudioPlayer::GetDuration>("GetDuration")
      .Method<&IAudioPlayer::IsLoop>("IsLoop")
      .Method<&IAudioPlayer::IsPlaying>("IsPlaying")
      .Method<static_cast<ReleaseOne>(&IAudioPlayer::Release),
              static_cast<ReleaseMany>(&IAudioPlayer::Release)>("Release")
      .Method<&IAudioPlayer::SeekTo>("SeekTo")
      .Method<&IAudioPlayer::SetLoop>("SetLoop");
  // No platform check surrounds these three registrations, so a script finds the Android, engine
  // and iOS names on every platform this code is built for. The base they name has just been
  // registered above.
  lua::Class<Orvo::OVAudioPlayerAndroid>(state, "Orvo.OVAudioPlayerAndroid").Base<IAudioPlayer>();
  lua::Class<Orvo::OVAudioPlayerEngine>(state, "Orvo.OVAudioPlayerEngine").Base<IAudioPlayer>();
  lua::Class<Orvo::OVAudioPlayerIOS>(state, "Orvo.OVAudioPlayerIOS").Base<IAudioPlayer>();
  // Instance is bound with a getter alone and as a static property, so a script reads it from the
  // class without calling it, then calls Dispose and GetAudioPlayer on the object it gets.
  lua::Class<Orvo::SoundManager>(state, "Orvo.SoundManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&Orvo::SoundManager::Instance>("Instance")
      .Method<&Orvo::SoundManager::Dispose>("Dispose")
      .Method<&Orvo::SoundManager::GetAudioPlayer>("GetAudioPlayer");
}

// The engine's audio sources and listener (the engine audio player's sources).
void BindEngineAudio(lua::LuaState& state) {
  using engine::AudioSource;
  // A property given two functions has a getter and a setter. isPlaying has a getter alone,
  // because playback is changed through Play, Stop, Pause and UnPause. The quoted names are what
  // scripts look up, so their lower-case first letters must stay even though the C++ accessors
  // start with capitals.
  lua::Class<AudioSource>(state, "Engine.AudioSource")
      .Base<engine::Behaviour>()
      .Property<&AudioSource::Clip, &AudioSource::SetClip>("clip")
      .Property<&AudioSource::Volume, &AudioSource::SetVolume>("volume")
      .Property<&AudioSource::Pitch, &AudioSource::SetPitch>("pitch")
      .Property<&AudioSource::Loop, &AudioSource::SetLoop>("loop")
      .Property<&AudioSource::Mute, &AudioSource::SetMute>("mute")
      .Property<&AudioSource::PlayOnAwake, &AudioSource::SetPlayOnAwake>("playOnAwake")
      .Property<&AudioSource::Time, &AudioSource::SetTime>("time")
      .Property<&AudioSource::IsPlaying>("isPlaying")
      .Method<&AudioSource::Play>("Play")
      .Method<&AudioSource::Stop>("Stop")
      .Method<&AudioSource::Pause>("Pause")
      .Method<&AudioSource::UnPause>("UnPause")
      .Method<&AudioSource::PlayOneShot>("PlayOneShot");
  // Both properties are static: they belong to the listener class and need no listener object.
  // Here pause is a value to read and assign, while on AudioSource Pause is a method to call.
  lua::Class<engine::AudioListener>(state, "Engine.AudioListener")
      .StaticProperty<&engine::AudioListener::Volume, &engine::AudioListener::SetVolume>("volume")
      .StaticProperty<&engine::AudioListener::Pause, &engine::AudioListener::SetPause>("pause");
}

void BindVideo(lua::LuaState& state) {
  using Orvo::OVVideoPlayer;
  lua::Class<OVVideoPlayer>(state, "Orvo.OVVideoPlayer")
      .Base<engine::Behaviour>()
      .Method<&OVVideoPlayer::RegisterEvent>("RegisterEvent")
      .Method<&OVVideoPlayer::RemoveEvent>("RemoveEvent")
      .Method<&OVVideoPlayer::PreLoad>("PreLoad")
      .Method<&OVVideoPlayer::Play>("Play")
      .Method<&OVVideoPlayer::SetLoop>("SetLoop")
      .Method<&OVVideoPlayer::Pause>("Pause")
      .Method<&OVVideoPlayer::Resume>("Resume")
      .Method<&OVVideoPlayer::Stop>("Stop")
      .Method<&OVVideoPlayer::Clear>("Clear");
  // The two Static functions are called on the class itself and do not go through Instance, unlike
  // the methods bound on OVVideoPlayer above.
  lua::Class<Orvo::MovieManager>(state, "Orvo.MovieManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&Orvo::MovieManager::Instance>("Instance")
      .Static<&Orvo::MovieManager::SearchAllMovieConfig>("SearchAllMovieConfig")
      .Static<&Orvo::MovieManager::IsSkipVideo>("IsSkipVideo");
}

}  // namespace

// The one function here visible outside this source file; the three binders it calls are local to
// it. Behaviour is named as a base in each group but registered in none of them.
void BindMedia(lua::LuaState& state) {
  BindEngineAudio(state);
  BindAudioPlayers(state);
  BindVideo(state);
}

}  // namespace orvo::bindings
