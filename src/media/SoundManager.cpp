/*
 * Hangs the audio player on a child object and keeps only a Ref to it, so Dispose does nothing
 * once the player is gone.
 */
#include "media/SoundManager.h"

#include "media/OVAudioPlayerAndroid.h"

namespace Orvo {

void SoundManager::initAudioSource() {
  engine::GameObject* object = engine::GameObject::Create("Audio");
  object->GetTransform()->SetParent(GetGameObject()->GetTransform());
  IAudioPlayer* player = object->AddComponent<OVAudioPlayerAndroid>();
  audioPlayer = player;
  player->Init();
}

void SoundManager::Dispose() {
  if (IAudioPlayer* player = audioPlayer.Get()) player->Dispose();
}

}  // namespace Orvo
