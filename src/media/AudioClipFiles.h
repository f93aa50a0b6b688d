#pragma once
#include <map>
#include <set>
#include <string>

#include "engine/content/Asset.h"
#include "engine/content/AudioClip.h"

namespace Orvo {

// Audio clips read from the game's files by name, kept for the rest of the run of their
// Player (one cache per Player). Ogg Vorbis files stream. Main thread only.
class AudioClipFiles {
 public:
  // The clip for `name`: the writable folder's copy first, then the packaged assets' (the
  // streaming-assets folder). Null, with one log line per name, when neither exists or the file
  // is damaged.
  static engine::AudioClip* Load(const std::string& name);
  // Forgets every cached clip (tests).
  static void Clear();

 private:
  std::map<std::string, engine::AssetRef<engine::AudioClip>> clips_;
  std::set<std::string> failed_;
};

}  // namespace Orvo
