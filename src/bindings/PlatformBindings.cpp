// Orvo classes of platform and storage: file utilities and saved settings.
#include "bindings/BindingList.h"
#include "lua/Class.h"
#include "platform/FileUtil.h"
#include "platform/SavaManager.h"

namespace orvo::bindings {

// GetSpecifyFilesInFolder has two C++ forms, and these aliases spell out each signature so that a
// cast can select one. Default arguments are not part of a function pointer's type, so any
// declared on FileUtil do not carry over through these pointers. Both forms return an optional
// list, which keeps "no list" distinct from an empty one.
void BindPlatform(lua::LuaState& state) {
  using lua::Class;
  using Orvo::FileUtil;
  using Orvo::SavaManager;
  using ByExtension = std::optional<std::vector<std::string>> (*)(
      const std::string&, const std::optional<std::vector<std::string>>&, bool);
  using ByPattern =
      std::optional<std::vector<std::string>> (*)(const std::string&, const std::string&);
  // FileUtil is bound as plain functions on the class, with no base, instance or constructor. The
  // functions are bound directly, without wrappers, so changing a C++ parameter list changes what
  // scripts must pass. AssetsFolderName is handed over as a value during registration.
  Class<FileUtil>(state, "Orvo.FileUtil")
      .Constant("AssetsFolderName", FileUtil::AssetsFolderName)
      .Static<&FileUtil::FormatToEnginePath>("FormatToEnginePath")
      .Static<&FileUtil::FormatToSysFilePath>("FormatToSysFilePath")
      .Static<&FileUtil::FullPathToAssetPath>("FullPathToAssetPath")
      .Static<&FileUtil::GetFileExtension>("GetFileExtension")
      .Static<static_cast<ByExtension>(&FileUtil::GetSpecifyFilesInFolder),
              static_cast<ByPattern>(&FileUtil::GetSpecifyFilesInFolder)>("GetSpecifyFilesInFolder")
      .Static<&FileUtil::GetAllFilesInFolder>("GetAllFilesInFolder")
      .Static<&FileUtil::GetAllDirsInFolder>("GetAllDirsInFolder")
      .Static<&FileUtil::IsExist>("IsExist")
      .Static<&FileUtil::CheckFileAndCreateDirWhenNeeded>("CheckFileAndCreateDirWhenNeeded")
      .Static<&FileUtil::CheckDirAndCreateWhenNeeded>("CheckDirAndCreateWhenNeeded")
      .Static<&FileUtil::DeleteDirectory>("DeleteDirectory")
      .Static<&FileUtil::SafeWriteAllBytes>("SafeWriteAllBytes")
      .Static<&FileUtil::SafeWriteAllLines>("SafeWriteAllLines")
      .Static<&FileUtil::SafeAppendAllLines>("SafeAppendAllLines")
      .Static<&FileUtil::SafeAppendAllLines2>("SafeAppendAllLines2")
      .Static<&FileUtil::SafeWriteAllText>("SafeWriteAllText")
      .Static<&FileUtil::SafeReadAllBytes>("SafeReadAllBytes")
      .Static<&FileUtil::SafeReadAllLines>("SafeReadAllLines")
      .Static<&FileUtil::SafeReadAllText>("SafeReadAllText")
      .Static<&FileUtil::SafeClearDir>("SafeClearDir")
      .Static<&FileUtil::SafeDeleteDir>("SafeDeleteDir")
      .Static<&FileUtil::SafeDeleteFile>("SafeDeleteFile")
      .Static<&FileUtil::SafeRenameFile>("SafeRenameFile")
      .Static<&FileUtil::SafeCopyFile>("SafeCopyFile");
  // Saving and reading are static, so scripts call them on the class; only Dispose needs the
  // object from Instance. Scripts find the class by the quoted name, so its spelling has to stay
  // as it is.
  Class<SavaManager>(state, "Orvo.SavaManager")
      .Base<engine::Behaviour>()
      .StaticProperty<&SavaManager::Instance>("Instance")
      .Method<&SavaManager::Dispose>("Dispose")
      .Static<&SavaManager::SaveString>("SaveString")
      .Static<&SavaManager::GetString>("GetString")
      .Static<&SavaManager::SaveInt>("SaveInt")
      .Static<&SavaManager::GetInt>("GetInt")
      .Static<&SavaManager::SaveFloat>("SaveFloat")
      .Static<&SavaManager::GetFloat>("GetFloat");
}

}  // namespace orvo::bindings
