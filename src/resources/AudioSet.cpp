/*
 * Answers a lookup from the map of cached clips first and asks ResourceManager only on a miss,
 * logging the request and the load state of the clip that came back.
 */
#include "resources/AudioSet.h"

#include "core/Logger.h"
#include "resources/ResourceManager.h"

namespace Orvo {
namespace {

const char* StateName(engine::AudioClip::LoadState state) {
  switch (state) {
    case engine::AudioClip::LoadState::Unloaded:
      return "Unloaded";
    case engine::AudioClip::LoadState::Loading:
      return "Loading";
    case engine::AudioClip::LoadState::Loaded:
      return "Loaded";
    default:
      return "Failed";
  }
}

}  // namespace

engine::AudioClip* AudioSet::GetAudio(const std::string& name, bool isCache) {
  if (const auto it = audioDic.find(name); it != audioDic.end()) return it->second.Get();
  Logger::Log("ResourceManager.LoadAudio " + name);
  engine::AudioClip* clip = ResourceManager::LoadAudio(name);
  // Leaves before the clip is dereferenced for the log. Nothing is stored for a failed lookup, so
  // the next call with that name asks again.
  if (clip == nullptr) return nullptr;
  Logger::Log(name + " = " + StateName(clip->GetLoadState()));
  if (isCache) audioDic.emplace(name, engine::AssetRef<engine::AudioClip>(clip));
  return clip;
}

}  // namespace Orvo
