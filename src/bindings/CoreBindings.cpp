// Orvo classes of the application core.
#include "bindings/BindingList.h"
#include "core/AppConst.h"
#include "core/ConfigManager.h"
#include "core/LoggerManager.h"
#include "lua/Class.h"

namespace orvo::bindings {
namespace {

using lua::Class;

// StaticProperty is given functions as its template arguments, while IsUseAssetBundle is a plain
// static variable, so this getter and the setter below stand in for it. The flag belongs to the
// class and not to a script state, so a write from a script changes what C++ code reads as well.
bool GetIsUseAssetBundle() {
  return Orvo::ConfigManager::IsUseAssetBundle;
}
void SetIsUseAssetBundle(bool value) {
  Orvo::ConfigManager::IsUseAssetBundle = value;
}

}  // namespace

void BindCore(lua::LuaState& state) {
  using Orvo::ConfigManager;
  Class<Orvo::AppConst>(state, "Orvo.AppConst")
      .Constant("GameFrameRate", Orvo::AppConst::GameFrameRate);
  // The base class engine::Behaviour is registered by BindEngine, which therefore has to run
  // before this. Entries with a single function have a getter and no setter. The search path lists
  // and the Add methods are bound as instance members, so a script reaches them through Instance,
  // while the folder paths are static.
  Class<ConfigManager>(state, "Orvo.ConfigManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&ConfigManager::Instance>("Instance")
      .StaticProperty<&GetIsUseAssetBundle, &SetIsUseAssetBundle>("IsUseAssetBundle")
      .StaticProperty<&ConfigManager::ServerMode>("ServerMode")
      .StaticProperty<&ConfigManager::IsUseInnerTestServer,
                      &ConfigManager::SetIsUseInnerTestServer>("IsUseInnerTestServer")
      .StaticProperty<&ConfigManager::PlatformPath>("PlatformPath")
      .StaticProperty<&ConfigManager::WriteablePathRoot>("WriteablePathRoot")
      .StaticProperty<&ConfigManager::WriteablePath>("WriteablePath")
      .StaticProperty<&ConfigManager::ObbPath>("ObbPath")
      .StaticProperty<&ConfigManager::BuildInPath>("BuildInPath")
      .StaticProperty<&ConfigManager::ovStreamingAssetsPath>("ovStreamingAssetsPath")
      .StaticProperty<&ConfigManager::BuildABPath>("BuildABPath")
      .StaticProperty<&ConfigManager::AssetsUrlPath>("AssetsUrlPath")
      .Property<&ConfigManager::LuaSearchPaths>("LuaSearchPaths")
      .Property<&ConfigManager::ResSearchPaths>("ResSearchPaths")
      .Property<&ConfigManager::PbSearchPaths>("PbSearchPaths")
      .Method<&ConfigManager::AddLuaSearchPath>("AddLuaSearchPath")
      .Method<&ConfigManager::AddResSearchPath>("AddResSearchPath")
      .Method<&ConfigManager::AddPbSearchPath>("AddPbSearchPath")
      .Static<&ConfigManager::ToPackagePath>("ToPackagePath")
      .Method<&ConfigManager::AddSearchPath>("AddSearchPath")
      .Method<&ConfigManager::Dispose>("Dispose");
  using Orvo::LoggerManager;
  // Like ConfigManager, this relies on Behaviour being bound already. The log level and the
  // message box are static calls; Dispose needs the object that Instance returns.
  Class<LoggerManager>(state, "Orvo.LoggerManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&LoggerManager::Instance>("Instance")
      .Static<&LoggerManager::SetLogLevel>("SetLogLevel")
      .Static<&LoggerManager::SetMessageBox>("SetMessageBox")
      .Method<&LoggerManager::Dispose>("Dispose");
}

}  // namespace orvo::bindings
