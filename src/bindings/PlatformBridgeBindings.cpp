// The platform manager, its bridge component, and the test hooks that raise platform events.
#include "bindings/BindingList.h"
#include "engine/player/ObjectMessages.h"
#include "engine/player/Player.h"
#include "lua/Class.h"
#include "platform/OVBridge.h"
#include "platform/PlatformManager.h"

namespace orvo::bindings {

namespace {

// ovBridge is a handle, not a plain pointer, so the property goes through this pair of functions
// to give scripts the object itself. Both read self at once and need it to be non-null.
Orvo::OVBridge* GetBridge(Orvo::PlatformManager* self) {
  return self->ovBridge.Get();
}
// Assigning replaces what the handle refers to; nothing here destroys the bridge it referred to
// before.
void SetBridge(Orvo::PlatformManager* self, Orvo::OVBridge* bridge) {
  self->ovBridge = bridge;
}

// What the host raises from window events and a phone from its life cycle, for scripts and
// tests to raise themselves: delivered at the start of the next frame.
struct PlatformEvents {
  // Posting only queues the event, so the script's call returns before anything reacts to it. Both
  // this and Focus use the current Player at once and so need one to exist.
  static void Pause(bool paused) { engine::Player::Current()->PostApplicationPause(paused); }
  static void Focus(bool focused) { engine::Player::Current()->PostApplicationFocus(focused); }
  // The message is addressed by object name and method name, in that order, with the text as its
  // payload. It goes through ObjectMessages and does not use the Player.
  static void SendMessage(const std::string& object, const std::string& method,
                          const std::string& text) {
    engine::ObjectMessages::Post(object, method, text);
  }
};

}  // namespace

void BindPlatformBridge(lua::LuaState& state) {
  using lua::Class;
  using Orvo::OVBridge;
  using Orvo::PlatformManager;
  // The bridge class is registered before the manager, whose ovBridge property hands out objects
  // of this type.
  Class<OVBridge>(state, "Orvo.OVBridge")
      .Base<engine::Behaviour>()
      .Method<&OVBridge::CallBack>("CallBack");
  // The four CallFunc variants keep separate script names, so a script picks one by name and not
  // by the arguments it passes.
  Class<PlatformManager>(state, "Orvo.PlatformManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&PlatformManager::Instance>("Instance")
      .Property<&GetBridge, &SetBridge>("ovBridge")
      .Method<&PlatformManager::SendToLua>("SendToLua")
      .Method<&PlatformManager::Dispose>("Dispose")
      .Method<&PlatformManager::Bind>("Bind")
      .Method<&PlatformManager::GetPlatform>("GetPlatform")
      .Method<&PlatformManager::GetVersion>("GetVersion")
      .Method<&PlatformManager::OpenURL>("OpenURL")
      .Method<&PlatformManager::ReadAssetsFile>("ReadAssetsFile")
      .Method<&PlatformManager::DoLuaString>("DoLuaString")
      .Method<&PlatformManager::CallFunc>("CallFunc")
      .Method<&PlatformManager::CallFuncString>("CallFuncString")
      .Method<&PlatformManager::CallFuncBool>("CallFuncBool")
      .Method<&PlatformManager::CallFuncInt>("CallFuncInt")
      .Method<&PlatformManager::HasPermission>("HasPermission")
      .Method<&PlatformManager::RequestPermission>("RequestPermission")
      .Method<&PlatformManager::ClearFolder0>("ClearFolder0")
      .Method<&PlatformManager::SetObbName>("SetObbName")
      .Method<&PlatformManager::CheckObb>("CheckObb")
      .Method<&PlatformManager::GetObbMd5>("GetObbMd5")
      .Method<&PlatformManager::UnZipObb>("UnZipObb")
      .Method<&PlatformManager::Quit>("Quit");
  // PlatformEvents holds no data; it exists to give the three static functions a class to hang on.
  // Its script name sits under Engine, while the two classes above are under Orvo.
  Class<PlatformEvents>(state, "Engine.PlatformEvents")
      .Static<&PlatformEvents::Pause>("Pause")
      .Static<&PlatformEvents::Focus>("Focus")
      .Static<&PlatformEvents::SendMessage>("SendMessage");
}

}  // namespace orvo::bindings
