/*
 * Makes the two engine media components and the four framework ones known to the type registry.
 * The base IAudioPlayer has no entry, so a file can name only a concrete player.
 */
#include "media/MediaTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/object/TypeRegistry.h"
#include "engine/video/VideoTexturePlayer.h"
#include "media/OVAudioPlayerAndroid.h"
#include "media/OVAudioPlayerEngine.h"
#include "media/OVVideoPlayer.h"

namespace Orvo {

void RegisterMediaTypes() {
  engine::TypeRegistry::Register<engine::AudioSource>();
  engine::TypeRegistry::Register<engine::VideoTexturePlayer>();
  engine::TypeRegistry::Register<OVAudioPlayerAndroid>();
  engine::TypeRegistry::Register<OVAudioPlayerEngine>();
  engine::TypeRegistry::Register<OVAudioPlayerIOS>();
  engine::TypeRegistry::Register<OVVideoPlayer>();
}

}  // namespace Orvo
