#pragma once
#include <map>
#include <string>

#include "engine/content/Asset.h"
#include "engine/content/AudioClip.h"
#include "engine/object/Behaviour.h"

namespace Orvo {

// Meant to cache audio clips by name. The resource manager provides no clips, so a lookup that
// misses the cache gives null; a clip it did give would be cached when isCache is set.
class AudioSet : public engine::Behaviour {
 public:
  engine::AudioClip* GetAudio(const std::string& name, bool isCache);

 private:
  std::map<std::string, engine::AssetRef<engine::AudioClip>> audioDic;
};

}  // namespace Orvo
