#pragma once
#include <memory>
#include <string>

#include "engine/audio/SoundData.h"

namespace engine {

// Where the phone packages read a file from: with the persistent-folder flag, the application's
// persistent data folder joined with the name (the writable folder is "0" inside it, so the
// framework passes "0/<name>"); without it, the packaged assets, which on the desktop are the
// streaming-assets folder. Main thread (reads the running Player's folders).
std::string PackageFilePath(const std::string& name, bool persistent);

// Reads and prepares a sound: decoded whole, or kept compressed for streaming when `streamed`
// and the file is Ogg Vorbis. Throws AssetError (or std::runtime_error for a missing file)
// naming the file.
std::shared_ptr<const SoundData> LoadPackageSound(const std::string& path, bool streamed);

}  // namespace engine
