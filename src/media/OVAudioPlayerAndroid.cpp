/*
 * Translates script names and music player numbers into ids of the native sound pool and media
 * players. A sound goes from PreLoadSounds through OnSoundLoaded to PlaySound, whose stream id the
 * later pause, loop and volume calls use. Music goes from Play through Load to OnMusicLoaded, and
 * its record moves from None to Loading to Playing. Loaded tracks stay in musicsDic, so playing
 * one again skips the load. Both families share loadingProcessDic, where the key prefixes keep
 * equal ids apart.
 */
#include "media/OVAudioPlayerAndroid.h"

#include <filesystem>

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "core/Paths.h"

namespace Orvo {

// For "bgm/a.ogg" this gives "0/bgm/a.ogg" and true when the writable folder has the file,
// otherwise the plain name and false.
std::pair<std::string, bool> OVAudioPlayerAndroid::PackageFile(const std::string& name) {
  const std::string writable =
      Paths::ReplaceAll(Paths::Combine(ConfigManager::WriteablePath(), name), "\\", "/");
  std::error_code ec;
  if (std::filesystem::is_regular_file(writable, ec)) return {"0/" + name, true};
  return {name, false};
}

engine::MusicPlayers& OVAudioPlayerAndroid::Music() {
  if (!music_) music_ = std::make_unique<engine::MusicPlayers>();
  return *music_;
}

// Null stands for a name with no stream as well as for no pool, so callers may use pool_ without a
// check of their own. The pointer leads into soundsDic and holds until that entry is erased.
const int* OVAudioPlayerAndroid::SoundStream(const std::string& name) const {
  const auto it = soundsDic.find(name);
  return it == soundsDic.end() || !pool_ ? nullptr : &it->second;
}

// ---- sounds ----

void OVAudioPlayerAndroid::PreLoadSounds(const std::vector<std::string>& names, int maxCount) {
  // Zero means one stream per name: five names give a pool of five. Zero with an empty list, or a
  // negative count, leaves the earlier pool in place.
  if (maxCount == 0) maxCount = static_cast<int>(names.size());
  if (maxCount <= 0) return;
  pool_.reset();  // the earlier pool goes first, with every file loaded into it
  pool_ = std::make_unique<engine::SoundPool>(maxCount);
  for (const std::string& name : names) {
    const auto [file, persistent] = PackageFile(name);
    const int fileId =
        pool_->Load(file, persistent, [this](int id, int /*status*/) { OnSoundLoaded(id); });
    // File id 3 is stored under "sound_3", the key OnSoundLoaded builds again to get the name
    // back.
    loadingProcessDic["sound_" + std::to_string(fileId)] = name;
  }
}

// Only here does a name become playable, since PlaySound looks in soundFileIdsDic. A report with
// no pending entry is ignored.
void OVAudioPlayerAndroid::OnSoundLoaded(int fileId) {
  const auto it = loadingProcessDic.find("sound_" + std::to_string(fileId));
  if (it == loadingProcessDic.end()) return;
  soundFileIdsDic[it->second] = fileId;
  loadingProcessDic.erase(it);
}

void OVAudioPlayerAndroid::UnloadSound(const std::string& name) {
  const auto it = soundFileIdsDic.find(name);
  if (it == soundFileIdsDic.end()) return;
  if (pool_) pool_->Unload(it->second);
  soundFileIdsDic.erase(it);
}

void OVAudioPlayerAndroid::PlaySound(const std::string& name, bool /*loop*/) {
  const auto it = soundFileIdsDic.find(name);
  if (it == soundFileIdsDic.end() || !pool_) return;
  // Playing a name again overwrites its stream id, so later calls by that name reach the newest
  // stream. Looping is set afterwards through SetSoundLoop, which needs this id.
  soundsDic[name] = pool_->Play(it->second, 1.0f, -1.0f, 1, 0, 1.0f);
}

void OVAudioPlayerAndroid::StopSound(const std::string& name) {
  const auto it = soundsDic.find(name);
  if (it == soundsDic.end()) return;
  if (pool_) pool_->Stop(it->second);
  // Without the id, later calls on this name do nothing until it is played again.
  soundsDic.erase(it);
}

void OVAudioPlayerAndroid::PauseSound(const std::string& name) {
  if (const int* stream = SoundStream(name)) pool_->Pause(*stream);
}

void OVAudioPlayerAndroid::ResumeSound(const std::string& name) {
  if (const int* stream = SoundStream(name)) pool_->Resume(*stream);
}

void OVAudioPlayerAndroid::PauseAllSounds() {
  if (pool_) pool_->AutoPause();
}

void OVAudioPlayerAndroid::ResumeAllSounds() {
  if (pool_) pool_->AutoResume();
}

void OVAudioPlayerAndroid::SetSoundLoop(const std::string& name, bool loop) {
  // As in Android's SoundPool, -1 repeats without end and 0 plays through once.
  if (const int* stream = SoundStream(name)) pool_->SetLoop(*stream, loop ? -1 : 0);
}

void OVAudioPlayerAndroid::SetSoundPriority(const std::string& name, int priority) {
  if (const int* stream = SoundStream(name)) pool_->SetPriority(*stream, priority);
}

void OVAudioPlayerAndroid::SetSoundRate(const std::string& name, float rate) {
  if (const int* stream = SoundStream(name)) pool_->SetRate(*stream, rate);
}

void OVAudioPlayerAndroid::SetSoundVolume(const std::string& name, float volume) {
  if (const int* stream = SoundStream(name)) pool_->SetVolume(*stream, volume, -1.0f);
}

// ---- music ----

VirtualMusicPlayer* OVAudioPlayerAndroid::GetMusicPlayer(int id, bool autoCreate) {
  const auto it = musicSourceDic.find(id);
  if (it != musicSourceDic.end()) {
    VirtualMusicPlayer& player = it->second;
    // No callback reports the end of a track, so the record is corrected here, at the next lookup.
    // A Loading record is left alone because its load is still to report.
    if (player.playState == MusicPlayerState::Playing && !Music().IsPlaying(player.musicId)) {
      player.reset();
    }
    // Map nodes do not move, so the pointer stays good when other players are added.
    return &player;
  }
  if (!autoCreate) return nullptr;
  return &musicSourceDic[id];  // CreateMusicSource: None, -1, empty name
}

// The loop flag is set at every start, because a track kept from an earlier Play may still carry
// another value.
void OVAudioPlayerAndroid::PlayByMusicId(int musicId, bool loop) {
  Music().Play(musicId);
  Music().SetPlayInBackground(musicId, false);
  Music().SetLooping(musicId, loop);
}

// Pauses and rewinds instead of releasing: the track stays loaded, and its next Play starts from
// the beginning.
void OVAudioPlayerAndroid::StopByMusicId(int musicId) {
  Music().Pause(musicId);
  Music().SeekTo(musicId, 0);
}

// Suppose player 1 plays a.ogg and is asked for b.ogg. The first is stopped and rewound and the
// record reset. If b.ogg is in musicsDic it starts at once; otherwise the record waits in Loading
// and OnMusicLoaded starts it.
void OVAudioPlayerAndroid::Play(const std::string& name, bool loop, int playerId) {
  VirtualMusicPlayer* player = GetMusicPlayer(playerId, true);
  if (player->playState == MusicPlayerState::Playing) {
    StopByMusicId(player->musicId);
    player->reset();
  }
  if (const auto loaded = musicsDic.find(name); loaded != musicsDic.end()) {
    PlayByMusicId(loaded->second, loop);
    player->playState = MusicPlayerState::Playing;
    player->musicId = loaded->second;
    player->musicName = name;
    return;
  }
  // While Loading, musicId has no meaning; the other operations test for Playing before they use
  // it.
  player->playState = MusicPlayerState::Loading;
  player->musicName = name;
  const auto [file, persistent] = PackageFile(name);
  const int musicId = Music().Load(
      file, persistent, true, [this, playerId, loop](int id) { OnMusicLoaded(id, playerId, loop); },
      false);
  loadingProcessDic["music_" + std::to_string(musicId)] = name;
}

void OVAudioPlayerAndroid::OnMusicLoaded(int musicId, int playerId, bool loop) {
  const auto it = loadingProcessDic.find("music_" + std::to_string(musicId));
  if (it == loadingProcessDic.end()) return;
  // Copied, because the erase below destroys the string in the map.
  const std::string name = it->second;
  loadingProcessDic.erase(it);
  // Kept even if no player wants the track any more, so a later Play finds it ready.
  musicsDic[name] = musicId;
  const auto player = musicSourceDic.find(playerId);
  if (player == musicSourceDic.end()) return;
  VirtualMusicPlayer& record = player->second;
  // The player may have moved on during the load. After Play of a.ogg and then b.ogg on one
  // player, the record names b.ogg, so the report for a.ogg stops here and only the one for b.ogg
  // starts music.
  if (record.playState != MusicPlayerState::Loading || record.musicName != name) return;
  PlayByMusicId(musicId, loop);
  record.playState = MusicPlayerState::Playing;
  record.musicId = musicId;
}

void OVAudioPlayerAndroid::Stop(int playerId) {
  VirtualMusicPlayer* player = GetMusicPlayer(playerId, false);
  if (player == nullptr || player->playState != MusicPlayerState::Playing) return;
  StopByMusicId(player->musicId);
  player->playState = MusicPlayerState::None;
}

void OVAudioPlayerAndroid::Pause(int playerId) {
  VirtualMusicPlayer* player = GetMusicPlayer(playerId, false);
  if (player != nullptr && player->playState == MusicPlayerState::Playing) {
    Music().Pause(player->musicId);
  }
}

void OVAudioPlayerAndroid::Resume(int playerId) {
  VirtualMusicPlayer* player = GetMusicPlayer(playerId, false);
  if (player != nullptr && player->playState == MusicPlayerState::Playing) {
    Music().Play(player->musicId);
  }
}

void OVAudioPlayerAndroid::PauseAll() {
  Music().PauseAll();
}

void OVAudioPlayerAndroid::ResumeAll() {
  Music().ResumeAll();
}

void OVAudioPlayerAndroid::SetVolume(int playerId, float volume) {
  VirtualMusicPlayer* player = GetMusicPlayer(playerId, false);
  if (player != nullptr && player->playState == MusicPlayerState::Playing) {
    Music().SetVolume(player->musicId, volume, -1.0f);
  }
}

int OVAudioPlayerAndroid::GetCurrentPosition(int playerId) {
  VirtualMusicPlayer* player = GetMusicPlayer(playerId, false);
  if (player == nullptr || player->playState != MusicPlayerState::Playing) return 0;
  return Music().CurrentPosition(player->musicId);
}

// A track has a duration only once it is loaded; before that the answer is 0.
int OVAudioPlayerAndroid::GetDuration(const std::string& name) {
  const auto it = musicsDic.find(name);
  return it == musicsDic.end() ? 0 : Music().Duration(it->second);
}

bool OVAudioPlayerAndroid::IsLoop(int playerId) {
  VirtualMusicPlayer* player = GetMusicPlayer(playerId, false);
  if (player == nullptr || player->playState != MusicPlayerState::Playing) return false;
  return Music().IsLooping(player->musicId);
}

bool OVAudioPlayerAndroid::IsPlaying(int playerId) {
  VirtualMusicPlayer* player = GetMusicPlayer(playerId, false);
  if (player == nullptr || player->playState != MusicPlayerState::Playing) return false;
  return Music().IsPlaying(player->musicId);
}

void OVAudioPlayerAndroid::SeekTo(int playerId, int msec) {
  VirtualMusicPlayer* player = GetMusicPlayer(playerId, false);
  if (player != nullptr && player->playState == MusicPlayerState::Playing) {
    Music().SeekTo(player->musicId, msec);
  }
}

void OVAudioPlayerAndroid::SetLoop(int playerId, bool loop) {
  VirtualMusicPlayer* player = GetMusicPlayer(playerId, false);
  if (player != nullptr && player->playState == MusicPlayerState::Playing) {
    Music().SetLooping(player->musicId, loop);
  }
}

void OVAudioPlayerAndroid::Release(const std::string& name) {
  const auto it = musicsDic.find(name);
  if (it == musicsDic.end()) return;
  Music().Release(it->second);
  // With the entry gone, the next Play of this name loads the file again.
  musicsDic.erase(it);
}

void OVAudioPlayerAndroid::Release(const std::vector<std::string>& names) {
  for (const std::string& name : names)
    Release(name);
}

// Files are unloaded while the pool still exists, then the pool goes. Stream ids left in soundsDic
// do no harm, since SoundStream gives null without a pool. The music object stays, so tracks can
// be loaded again afterwards.
void OVAudioPlayerAndroid::Dispose() {
  for (const auto& [name, id] : musicsDic)
    Music().Release(id);
  musicsDic.clear();
  if (pool_) {
    for (const auto& [name, id] : soundFileIdsDic)
      pool_->Unload(id);
  }
  soundFileIdsDic.clear();
  pool_.reset();
}

void OVAudioPlayerAndroid::OnApplicationPause(bool paused) {
  Logger::Log("Pause Playing Music!");
  Music().ApplicationPaused(paused);
}

// May follow an explicit Dispose: the tables are then empty and the pool null, so no id is
// released twice.
void OVAudioPlayerAndroid::OnApplicationQuit() {
  Dispose();
}

}  // namespace Orvo
