#include "engine/audio/AudioSystem.h"

#include <cmath>
#include <stdexcept>

#include "engine/audio/capture/CaptureBackend.h"
#include "engine/audio/device/DeviceBackend.h"
#include "engine/audio/null/NullBackend.h"
#include "engine/console/Console.h"
#include "engine/player/Clock.h"
#include "engine/player/Player.h"

namespace engine {
namespace {

// The system belongs to its Player through the Player's hooks, which own this link; the weak
// reference below therefore expires with the Player, and a later Player gets its own. Audio
// sources hold the system too, so it outlives whichever of them goes last.
struct PlayerLink {
  Player* player = nullptr;
  std::shared_ptr<AudioSystem> system;
};

std::weak_ptr<PlayerLink>& CurrentLink() {
  static std::weak_ptr<PlayerLink> link;
  return link;
}

}  // namespace

std::shared_ptr<AudioSystem> AudioSystem::Install(const AudioSettings& settings) {
  Player* player = Player::Current();
  if (player == nullptr) throw std::logic_error("audio needs a running Player");
  if (const auto old = CurrentLink().lock(); old && old->player == player) {
    old->system->Shutdown();
    old->system = std::make_shared<AudioSystem>(settings);
    return old->system;
  }
  auto link = std::make_shared<PlayerLink>(PlayerLink{player, nullptr});
  link->system = std::make_shared<AudioSystem>(settings);
  // On virtual time the frame waits for the output to reach its game time, so what scripts read
  // back (playing, ended, positions) is the same in every run.
  const bool settle = dynamic_cast<VirtualClock*>(&player->GetClock()) != nullptr;
  player->AddPhaseHook(FramePhase::Input, [link, settle] {
    link->system->Tick(link->player->TimeValues().unscaledTime);
    if (settle) link->system->Drain();
  });
  player->AddQuitHook([link] { link->system->Shutdown(); });
  CurrentLink() = link;
  return link->system;
}

std::shared_ptr<AudioSystem> AudioSystem::Current() {
  Player* player = Player::Current();
  if (player == nullptr) throw std::logic_error("audio needs a running Player");
  if (const auto link = CurrentLink().lock(); link && link->player == player) return link->system;
  return Install(AudioSettings{});
}

AudioSystem::AudioSystem(const AudioSettings& settings)
    : mixer_(std::make_unique<AudioMixer>(settings.sampleRate)),
      blockFrames_(settings.blockFrames) {
  try {
    switch (settings.output) {
      case AudioSettings::Output::Device:
        StartOutput(std::make_unique<DeviceBackend>(blockFrames_));
        break;
      case AudioSettings::Output::Capture:
        StartOutput(std::make_unique<CaptureBackend>(settings.capturePath));
        break;
      case AudioSettings::Output::Null:
        StartOutput(std::make_unique<NullBackend>(RenderThread::Pace::GameTime, blockFrames_));
        break;
    }
  } catch (const std::exception& e) {
    FallBack(e.what());
  }
}

AudioSystem::~AudioSystem() {
  Shutdown();
}

void AudioSystem::StartOutput(std::unique_ptr<AudioBackend> backend) {
  backend->Start(*mixer_);
  mixer_->SetStamp(0);
  backend_ = std::move(backend);
}

void AudioSystem::FallBack(const std::string& why) {
  if (backend_) backend_->Stop();
  backend_.reset();
  Console::LogError("Audio: " + why + "; playing without sound output");
  StartOutput(std::make_unique<NullBackend>(RenderThread::Pace::GameTime, blockFrames_));
}

void AudioSystem::Tick(double unscaledTime) {
  if (!backend_) return;
  if (!backend_->Healthy()) FallBack(std::string("the ") + backend_->Name() + " output was lost");
  mixer_->Collect();
  if (backend_->FollowsGameTime()) {
    const auto frame = static_cast<int64_t>(std::llround(unscaledTime * mixer_->SampleRate()));
    backend_->AdvanceTo(frame);
    mixer_->SetStamp(frame);
  }
}

void AudioSystem::Drain() {
  if (backend_) backend_->Drain();
  mixer_->Collect();
}

void AudioSystem::Shutdown() {
  if (!backend_) return;
  backend_->Stop();
  backend_.reset();
}

}  // namespace engine
