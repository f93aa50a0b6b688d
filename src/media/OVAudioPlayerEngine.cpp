/*
 * Plays sound and music through audio source components added to this component's own game object.
 * Init comes first: it makes the shared sound source and music player 0, while Play creates other
 * music players on demand. The remaining music operations look a source up without creating it, so
 * an unknown number does nothing, or gives 0 or false.
 */
#include "media/OVAudioPlayerEngine.h"

#include "engine/object/GameObject.h"
#include "media/AudioClipFiles.h"
#include "resources/OVResRecorder.h"
#include "resources/ResourceManager.h"

namespace Orvo {

engine::AudioClip* OVAudioPlayerEngine::ClipFor(const std::string& name) {
  if (engine::AudioClip* clip = ResourceManager::LoadAudio(name)) return clip;
  return AudioClipFiles::Load(name);
}

void OVAudioPlayerEngine::Init() {
  engine::AudioSource* source = GetGameObject()->AddComponent<engine::AudioSource>();
  source->SetPlayOnAwake(false);
  source->SetLoop(false);
  soundSource = source;
  CreateMusicSource(0);
}

// Loop is on from the start, so music repeats until SetLoop turns it off.
engine::AudioSource* OVAudioPlayerEngine::CreateMusicSource(int id) {
  engine::AudioSource* source = GetGameObject()->AddComponent<engine::AudioSource>();
  source->SetPlayOnAwake(false);
  source->SetLoop(true);
  musicSourceDic[id] = source;
  return source;
}

engine::AudioSource* OVAudioPlayerEngine::GetMusicSource(int id, bool autoCreate) {
  if (const auto it = musicSourceDic.find(id); it != musicSourceDic.end()) {
    // A reference that no longer gives a source counts as missing, and Play then gets a new one.
    if (engine::AudioSource* source = it->second.Get()) return source;
  }
  return autoCreate ? CreateMusicSource(id) : nullptr;
}

void OVAudioPlayerEngine::PreLoadSounds(const std::vector<std::string>& names, int maxCount) {
  // Beyond this test maxCount sets no limit: three names with a count of 1 are all recorded.
  if ((maxCount == 0 && names.empty()) || maxCount < 0) return;
  for (const std::string& name : names)
    OVResRecorder::instance()->Record(name, false);
}

void OVAudioPlayerEngine::PlaySound(const std::string& name, bool /*loop*/) {
  engine::AudioSource* source = soundSource.Get();
  // There is no sound source before Init, and the call is then dropped.
  if (source == nullptr) return;
  source->PlayOneShot(ClipFor(name));
}

// The loop flag is not applied; the source keeps its own setting, from CreateMusicSource or the
// last SetLoop. The lookup creates what is missing, so its result needs no null check.
void OVAudioPlayerEngine::Play(const std::string& name, bool /*loop*/, int playerId) {
  engine::AudioSource* source = GetMusicSource(playerId, true);
  if (source->IsPlaying()) source->Stop();
  source->SetClip(ClipFor(name));
  source->Play();
}

void OVAudioPlayerEngine::Stop(int playerId) {
  if (engine::AudioSource* source = GetMusicSource(playerId, false)) source->Stop();
}

void OVAudioPlayerEngine::Pause(int playerId) {
  if (engine::AudioSource* source = GetMusicSource(playerId, false)) source->Pause();
}

void OVAudioPlayerEngine::Resume(int playerId) {
  if (engine::AudioSource* source = GetMusicSource(playerId, false)) source->UnPause();
}

// Covers the music sources only; the shared sound source is not in this map.
void OVAudioPlayerEngine::PauseAll() {
  for (auto& [id, ref] : musicSourceDic) {
    if (engine::AudioSource* source = ref.Get()) source->Pause();
  }
}

void OVAudioPlayerEngine::ResumeAll() {
  for (auto& [id, ref] : musicSourceDic) {
    if (engine::AudioSource* source = ref.Get()) source->UnPause();
  }
}

void OVAudioPlayerEngine::SetVolume(int playerId, float volume) {
  if (engine::AudioSource* source = GetMusicSource(playerId, false)) source->SetVolume(volume);
}

int OVAudioPlayerEngine::GetCurrentPosition(int playerId) {
  engine::AudioSource* source = GetMusicSource(playerId, false);
  // The cast cuts off part milliseconds: 1.2345 seconds gives 1234.
  return source == nullptr ? 0 : static_cast<int>(source->Time() * 1000.0);
}

// Needs the clip itself, so asking for a duration can load the file. A missing clip gives 0.
int OVAudioPlayerEngine::GetDuration(const std::string& name) {
  const engine::AudioClip* clip = ClipFor(name);
  return clip == nullptr ? 0 : static_cast<int>(clip->Length() * 1000.0);
}

bool OVAudioPlayerEngine::IsLoop(int playerId) {
  engine::AudioSource* source = GetMusicSource(playerId, false);
  return source != nullptr && source->Loop();
}

bool OVAudioPlayerEngine::IsPlaying(int playerId) {
  engine::AudioSource* source = GetMusicSource(playerId, false);
  return source != nullptr && source->IsPlaying();
}

void OVAudioPlayerEngine::SeekTo(int playerId, int msec) {
  if (engine::AudioSource* source = GetMusicSource(playerId, false)) {
    // Dividing as double keeps the fraction: 1500 becomes 1.5, where integers would give 1.
    source->SetTime(static_cast<double>(msec) / 1000.0);
  }
}

void OVAudioPlayerEngine::SetLoop(int playerId, bool loop) {
  if (engine::AudioSource* source = GetMusicSource(playerId, false)) source->SetLoop(loop);
}

}  // namespace Orvo
