#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvo {

// Stateless operations on paths, folders and files. Paths are plain strings in one of two
// forms: the engine form (forward slashes) and the system form (backslashes).
//
// The Safe operations never let a file-system error escape: each failure logs exactly one
// error line "<Operation> failed! path = <path> with err = <reason>" (the delete, rename and
// copy lines have their own forms) and returns the failure value; success logs nothing. A
// missing file read returns nothing without a line; a folder where a file is expected (or a
// file where a folder is expected) is a failure. Text is UTF-8 without a byte-order mark and
// lines end in a single line feed. The other operations let errors reach the caller. Any
// thread.
class FileUtil {
 public:
  static constexpr const char* AssetsFolderName = "Assets";

  static std::string FormatToEnginePath(std::string path);
  static std::string FormatToSysFilePath(std::string path);
  // "Assets" + the path without the data folder, for a path inside the data folder; otherwise
  // nothing.
  static std::optional<std::string> FullPathToAssetPath(const std::string& full_path);
  // The extension with its dot, lower case; empty when the last segment has none.
  static std::string GetFileExtension(std::string_view path);

  // Every file below `path` (sorted); with `extensions`, only files whose extension is listed
  // (exact comparison), or with `exclude` only those whose extension is not. Nothing for an
  // empty path.
  static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
      const std::string& path, const std::optional<std::vector<std::string>>& extensions,
      bool exclude);
  // Every file below `path` whose name matches `pattern` ("*" any run, "?" one character).
  static std::optional<std::vector<std::string>> GetSpecifyFilesInFolder(
      const std::string& path, const std::string& pattern);
  static std::optional<std::vector<std::string>> GetAllFilesInFolder(const std::string& path);
  // Every folder below `path` (sorted). Throws std::invalid_argument for an empty path.
  static std::vector<std::string> GetAllDirsInFolder(const std::string& path);
  // Whether a file (not a folder) exists there.
  static bool IsExist(const std::string& inFile);

  static void CheckFileAndCreateDirWhenNeeded(const std::string& filePath);
  static void CheckDirAndCreateWhenNeeded(const std::string& folderPath);
  static void DeleteDirectory(const std::string& dirPath);

  static bool SafeWriteAllBytes(const std::string& outFile, const std::vector<uint8_t>& outBytes);
  static bool SafeWriteAllLines(const std::string& outFile,
                                const std::vector<std::string>& outLines);
  static bool SafeAppendAllLines(const std::string& outFile,
                                 const std::vector<std::string>& outLines);
  static bool SafeAppendAllLines2(const std::string& outFile,
                                  const std::vector<std::string>& outLines);
  static bool SafeWriteAllText(const std::string& outFile, std::string_view text);
  static std::optional<std::vector<uint8_t>> SafeReadAllBytes(const std::string& inFile);
  static std::optional<std::vector<std::string>> SafeReadAllLines(const std::string& inFile);
  static std::optional<std::string> SafeReadAllText(const std::string& inFile);
  static bool SafeClearDir(const std::string& folderPath);
  static bool SafeDeleteDir(const std::string& folderPath);
  static bool SafeDeleteFile(const std::string& filePath);
  static bool SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName);
  static bool SafeCopyFile(const std::string& fromFile, const std::string& toFile);
};

}  // namespace Orvo
