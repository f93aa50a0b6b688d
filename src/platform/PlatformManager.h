#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/MonoSingleton.h"
#include "engine/android/JavaActivity.h"
#include "lua/Callback.h"
#include "lua/LuaRef.h"
#include "platform/OVBridge.h"

namespace Orvo {

// How scripts reach the operating system: the platform's name, calls into the Android activity,
// the platform side's messages and the application's pause and focus changes handed to one
// bound script table, permissions, packaged files, and the expansion file (its name, digest and
// unpacking into the writable folder on a worker). Script calls and callbacks run on the main
// thread; only the unpacking runs on a worker, whose events arrive through the thread manager.
class PlatformManager : public MonoSingleton<PlatformManager> {
 public:
  engine::Ref<OVBridge> ovBridge;
  orvo::lua::LuaTable luaScriptEnv;
  orvo::lua::LuaFunction luaOnCallback;
  orvo::lua::LuaFunction luaOnAppPause;
  orvo::lua::LuaFunction luaOnAppFocus;
  // The expansion file's full path; unset until SetObbName. Any thread.
  std::optional<std::string> ObbName() const;

  // Forgets the bound table and its three functions.
  void Dispose() override;
  // Binds `table`; its functions "onCallback", "onAppPause", "onAppFocus" (each may be absent)
  // are called with the table first. Calling it again replaces the binding.
  void Bind(const orvo::lua::LuaTable& table);
  // Calls onCallback(table, jsonOrStr) when bound; an error in it reaches the caller.
  void SendToLua(const std::string& jsonOrStr);

  // "Windows" (the desktop editor), "Android", "IOS"; elsewhere logs "Check The RuntimePlatform"
  // as an error and answers "NAN".
  std::string GetPlatform();
  std::string GetVersion();
  void OpenURL(const std::string& url);
  void Quit();
  // The Android permission query and request, the name passed unchanged; without an activity
  // the query answers false and the request does nothing.
  bool HasPermission(const std::string& permission);
  void RequestPermission(const std::string& permission);
  // Fetches AssetsUrlPath + "/" + fileName with the web request's file read; the callback gets
  // (1, text) or (0, error text).
  void ReadAssetsFile(const std::string& fileName, Callback<int, std::string> callback);
  // Runs `script` with `env` as its environment and stores its results in `env` under `key`
  // ("key" when empty or absent): one result under the key, several under key0, key1, ...
  // Nothing happens without `env`; an error in the chunk reaches the caller.
  void DoLuaString(const std::string& script, const std::optional<std::string>& key,
                   const orvo::lua::LuaTable& env);

  // The activity's method `funcName` with the one argument; on a missing activity the error
  // "currentActivity is null!!!" is logged, on a Java exception its message (information
  // level), and the failure value is returned.
  bool CallFunc(const std::string& funcName, const std::string& jsonOrStr);
  std::optional<std::string> CallFuncString(const std::string& funcName,
                                            const std::string& jsonOrStr);
  bool CallFuncBool(const std::string& funcName, const std::string& jsonOrStr);
  int CallFuncInt(const std::string& funcName, const std::string& jsonOrStr);

  // Deletes the writable folder and everything in it.
  void ClearFolder0();
  // The expansion file becomes ObbPath + "/" + obbName.
  void SetObbName(const std::string& name);
  // The file's MD5 (or the text of the failure to read it); nothing before SetObbName.
  std::optional<std::string> GetObbMd5();
  bool CheckObb(const std::string& md5);
  // Unpacks the expansion file into the writable folder on a worker of the thread manager. Each
  // event (0 start, -1 failure, 1 end) is written to the console and passed to `callback`.
  void UnZipObb(Callback<int> callback);

 protected:
  void Init() override;
  void Restart() override {}
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;

 private:
  void initBridgeObj();
  // The activity, looked up on each call until found, then kept.
  engine::JavaActivity* Activity();
  template <class R, class F>
  R CallActivity(R failure, F&& call);

  std::shared_ptr<engine::JavaActivity> _currentActivity;
  // The expansion file's name, shared with the unpacking worker, which reads it when it runs.
  struct ObbState {
    mutable std::mutex lock;
    std::optional<std::string> obbName;
  };
  std::shared_ptr<ObbState> obb_ = std::make_shared<ObbState>();
};

}  // namespace Orvo
