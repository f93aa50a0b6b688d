/*
 * Connects the scripts with the device in both directions. Outgoing calls go to the application
 * or, through one cached lookup, to the Android activity, where CallActivity turns a missing
 * activity or a Java exception into a failure value. Incoming messages and pause and focus changes
 * go to the functions of the table given to Bind; before Bind and after Dispose they are dropped.
 * The expansion file's path is shared with the unpacking worker, so it sits behind a lock in an
 * object that the worker co-owns.
 */
#include "platform/PlatformManager.h"

#include "core/ConfigManager.h"
#include "core/Logger.h"
#include "engine/console/Console.h"
#include "engine/player/Application.h"
#include "lua/LuaState.h"
#include "net/OVHttpClient.h"
#include "platform/FileUtil.h"
#include "platform/OVUtil.h"
#include "platform/OVZipError.h"
#include "platform/OVZipUtil.h"
#include "threads/ThreadManager.h"

namespace Orvo {

using engine::Application;
using engine::RuntimePlatform;

void PlatformManager::Init() {
  initBridgeObj();
}

void PlatformManager::initBridgeObj() {
  // A root object, not under "Orvo": the platform side addresses it by this name. A manager
  // made again after DestroySelf takes over the bridge its predecessor left.
  engine::GameObject* object = engine::GameObject::Find("OrvoBridge");
  // Created only when the lookup finds nothing: a second object of the same name would make the
  // platform side's addressing by name ambiguous.
  if (object == nullptr) object = engine::GameObject::Create("OrvoBridge");
  ovBridge = object->GetOrAddComponent<OVBridge>();
  engine::Player::Current()->Scenes().KeepAcrossLoads(*object);
}

void PlatformManager::Dispose() {
  luaScriptEnv.Reset();
  luaOnCallback.Reset();
  luaOnAppPause.Reset();
  luaOnAppFocus.Reset();
}

void PlatformManager::Bind(const orvo::lua::LuaTable& table) {
  luaScriptEnv = table;
  // The functions are looked up once, here. A script that later assigns a new "onCallback" in its
  // table must call Bind again for it to take effect.
  luaOnCallback = table.GetFunction("onCallback");
  luaOnAppPause = table.GetFunction("onAppPause");
  luaOnAppFocus = table.GetFunction("onAppFocus");
  luaScriptEnv.SetLabel("PlatformManager.luaScriptEnv");
}

void PlatformManager::SendToLua(const std::string& jsonOrStr) {
  if (luaOnCallback) luaOnCallback.Call(luaScriptEnv, jsonOrStr);
}

void PlatformManager::OnApplicationPause(bool paused) {
  if (luaOnAppPause) luaOnAppPause.Call(luaScriptEnv, paused);
}

void PlatformManager::OnApplicationFocus(bool focused) {
  if (luaOnAppFocus) luaOnAppFocus.Call(luaScriptEnv, focused);
}

std::string PlatformManager::GetPlatform() {
  switch (Application::Platform()) {
    case RuntimePlatform::DesktopEditor:
      return "Windows";
    case RuntimePlatform::IPhonePlayer:
      return "IOS";
    case RuntimePlatform::Android:
      return "Android";
    default:
      Logger::LogError("Check The RuntimePlatform");
      return "NAN";
  }
}

std::string PlatformManager::GetVersion() {
  return Application::Version();
}

void PlatformManager::OpenURL(const std::string& url) {
  Application::OpenURL(url);
}

void PlatformManager::Quit() {
  Application::Quit();
}

bool PlatformManager::HasPermission(const std::string& permission) {
  engine::JavaActivity* activity = Activity();
  return activity != nullptr && activity->HasPermission(permission);
}

void PlatformManager::RequestPermission(const std::string& permission) {
  if (engine::JavaActivity* activity = Activity()) activity->RequestPermission(permission);
}

void PlatformManager::ReadAssetsFile(const std::string& fileName,
                                     Callback<int, std::string> callback) {
  std::string url = ConfigManager::AssetsUrlPath() + "/" + fileName;
  // A phone's packaged-assets path is an address its web request reads; off the device the
  // emulated phone's path is a plain folder, which the web request reads as a file address.
  if (!url.empty() && url.front() == '/') url = "file://" + url;
  OVHttpClient::GetFile(*this, std::move(url), std::move(callback));
}

void PlatformManager::DoLuaString(const std::string& script, const std::optional<std::string>& key,
                                  const orvo::lua::LuaTable& env) {
  if (!env.IsValid()) return;
  const std::string resultKey = key && !key->empty() ? *key : "key";
  const auto results = orvo::lua::LuaState::Of(env.State()).DoStringIn(script, "DoLuaString", env);
  // With key "r", one result is stored as "r" and two as "r0" and "r1". No result stores nothing,
  // and names set by an earlier run are not cleared, so a script that returns fewer values leaves
  // the old ones behind.
  if (results.size() == 1) {
    env.Set(resultKey, results[0]);
    return;
  }
  for (size_t i = 0; i < results.size(); ++i) {
    env.Set(resultKey + std::to_string(i), results[i]);
  }
}

// A failed lookup is not remembered, so the next call tries again. The pointer returned is owned
// by _currentActivity; callers must not delete it.
engine::JavaActivity* PlatformManager::Activity() {
  if (!_currentActivity) _currentActivity = engine::AndroidPlayer::CurrentActivity();
  return _currentActivity.get();
}

// R is deduced from `failure`, so that argument fixes the return type: CallFuncString passes an
// empty optional rather than nullopt for this reason. Exceptions other than JavaCallError pass
// through to the caller.
template <class R, class F>
R PlatformManager::CallActivity(R failure, F&& call) {
  engine::JavaActivity* activity = Activity();
  if (activity == nullptr) {
    Logger::LogError("currentActivity is null!!!");
    return failure;
  }
  try {
    return call(*activity);
  } catch (const engine::JavaCallError& e) {
    Logger::Log(e.what());
    return failure;
  }
}

// True means that the Java method returned without an exception; it says nothing about what the
// method achieved.
bool PlatformManager::CallFunc(const std::string& funcName, const std::string& jsonOrStr) {
  return CallActivity(false, [&](engine::JavaActivity& a) {
    a.Call(funcName, jsonOrStr);
    return true;
  });
}

std::optional<std::string> PlatformManager::CallFuncString(const std::string& funcName,
                                                           const std::string& jsonOrStr) {
  return CallActivity(std::optional<std::string>(),
                      [&](engine::JavaActivity& a) { return a.CallString(funcName, jsonOrStr); });
}

// False can be the method's own answer or a failed call; the log tells them apart. The same holds
// for -1 from CallFuncInt.
bool PlatformManager::CallFuncBool(const std::string& funcName, const std::string& jsonOrStr) {
  return CallActivity(false,
                      [&](engine::JavaActivity& a) { return a.CallBool(funcName, jsonOrStr); });
}

int PlatformManager::CallFuncInt(const std::string& funcName, const std::string& jsonOrStr) {
  return CallActivity(-1, [&](engine::JavaActivity& a) { return a.CallInt(funcName, jsonOrStr); });
}

// UnZipObb extracts into this same folder, so clearing it also removes the unpacked expansion
// files.
void PlatformManager::ClearFolder0() {
  FileUtil::SafeDeleteDir(ConfigManager::WriteablePath());
}

// Returns a copy made under the lock, so the caller can use it while another thread sets a new
// name.
std::optional<std::string> PlatformManager::ObbName() const {
  const std::lock_guard<std::mutex> guard(obb_->lock);
  return obb_->obbName;
}

void PlatformManager::SetObbName(const std::string& name) {
  const std::string full = ConfigManager::ObbPath() + "/" + name;
  {
    // The lock covers just the assignment; building the path and logging stay outside it, so the
    // worker is not kept waiting for them.
    const std::lock_guard<std::mutex> guard(obb_->lock);
    obb_->obbName = full;
  }
  Logger::Log("this.obbName: " + full);
}

std::optional<std::string> PlatformManager::GetObbMd5() {
  const std::optional<std::string> name = ObbName();
  if (!name) return std::nullopt;
  Logger::Log("obbName: " + *name);
  return OVUtil::FileMd5(*name);
}

bool PlatformManager::CheckObb(const std::string& md5) {
  const std::optional<std::string> name = ObbName();
  if (!name) return false;
  Logger::Log("obbName: " + *name);
  // An exact, case-sensitive comparison. If the file cannot be read, FileMd5 gives an error text,
  // which matches no digest, so the answer is false.
  return OVUtil::FileMd5(*name) == md5;
}

void PlatformManager::UnZipObb(Callback<int> callback) {
  const std::string target = ConfigManager::WriteablePath();
  // The worker captures this shared pointer and a copy of the target path instead of `this`, so it
  // can finish even if the manager is destroyed meanwhile.
  const std::shared_ptr<ObbState> obb = obb_;
  ThreadManager::Instance()->NewThread(
      [obb, target] {
        std::optional<std::string> archive;
        {
          const std::lock_guard<std::mutex> guard(obb->lock);
          // Copied so that the lock is released before the extraction; otherwise SetObbName and
          // ObbName would block until the unpacking ends. A name set after UnZipObb was called but
          // before this line runs is the one used.
          archive = obb->obbName;
        }
        if (!archive) throw OVZipError("no expansion file name was set");
        OVZipUtil::ExtractZip(*archive, target, std::nullopt);
      },
      [callback = std::move(callback)](int state, const std::string& msg) {
        engine::Console::Log(std::to_string(state) + "  id:" + msg);
        if (callback) callback(state);
      });
}

}  // namespace Orvo
