/*
 * Offers path-based file helpers on top of FileIO, most of the work being to turn exceptions into
 * results. The Safe operations run inside Guarded, which logs an exception and returns a failure
 * value; the writes share WriteFile and the reads share ReadGuarded. Listings, the folder-creating
 * checks and DeleteDirectory are not guarded, so exceptions raised there reach the caller. No
 * state is kept between calls.
 */
#include "platform/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "core/Logger.h"
#include "core/Paths.h"
#include "engine/player/Application.h"
#include "platform/FileIO.h"

namespace Orvo {
namespace {

namespace fs = std::filesystem;

// "*" matches any run of characters, "?" exactly one.
bool MatchesPattern(std::string_view name, std::string_view pattern) {
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      // Remembers the star and first lets it match nothing; starN marks where its run currently
      // ends in the name.
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      // On a mismatch the last star takes one more character and matching resumes just after it.
      // With "*.txt" and "ab.txt" the star grows over "a", then "b", after which ".txt" matches to
      // the end.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  // The name is used up, so what remains of the pattern must be stars, which can match nothing.
  // Pattern "a?" fails on "a" because the "?" is left over.
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

// Walks the whole tree below `path` and returns either its folders or everything that is not a
// folder, so devices are listed with the files. A path that is missing or cannot be opened throws.
template <class Keep>
std::vector<std::string> ListBelow(const std::string& path, bool folders, Keep keep) {
  std::vector<std::string> out;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
    if (entry.is_directory() != folders) continue;
    const std::string found = entry.path().string();
    if (keep(found)) out.push_back(found);
  }
  // Directory iteration has no defined order; sorting makes the result repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

// The last line gets a line break too, so lines appended later start on a line of their own. {"a",
// "b"} gives "a\nb\n", and no lines give an empty text.
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

// Lines split at "\n", "\r\n" or "\r"; a final line break ends the last line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n' && text[i] != '\r') continue;
    lines.emplace_back(text.substr(start, i - start));
    // Steps over the second half of "\r\n", which would otherwise count as another, empty line.
    // "a\r\nb\n" therefore gives "a" and "b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Adds a last line that has no line break. After a final break `start` equals the size, so no
  // empty line is added.
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// Removes the UTF-8 byte order mark, which would otherwise become part of the text's first line.
std::string WithoutByteOrderMark(std::string text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  return text;
}

// Lets devices and other special files pass; only a folder is refused.
void RequireFileOrMissing(const std::string& path) {
  if (FileIO::KindOf(path) == FileIO::Kind::Folder) {
    throw std::system_error(EISDIR, std::generic_category(), "a folder is in the way");
  }
}

// Stricter than the file check: regular files and special files are both refused.
void RequireFolderOrMissing(const std::string& path) {
  const FileIO::Kind kind = FileIO::KindOf(path);
  if (kind != FileIO::Kind::Missing && kind != FileIO::Kind::Folder) {
    throw std::system_error(ENOTDIR, std::generic_category(), "not a folder");
  }
}

void CreateParentFolder(const std::string& filePath) {
  const fs::path parent = fs::path(filePath).parent_path();
  // A bare file name has an empty parent and needs no folder. A parent that exists as a file is
  // left alone, and opening the path below it then fails.
  if (!parent.empty() && FileIO::KindOf(parent.string()) == FileIO::Kind::Missing) {
    FileIO::CreateFolders(parent.string());
  }
}

// Runs a Safe operation's body; any error becomes one log line and the failure value.
template <class R, class Body, class... Context>
R Guarded(std::string_view line, R failure, Body&& body, const Context&... context) {
  try {
    return body();
  } catch (const std::exception& e) {
    // The context values fill the placeholders from {0} on and the error text takes the one after
    // them, so `line` needs one placeholder more than there are context arguments.
    Logger::LogError(line, context..., e.what());
    return failure;
  }
}

// The two append modes differ only in whether a read-only file is first made writable.
enum class WriteMode { Replace, Append, AppendWithoutReset };

// The Safe writes: create the folder if needed, reset the file unless told not to, then replace
// or append.
bool WriteFile(const char* line, const std::string& outFile, std::string_view data,
               WriteMode mode) {
  // An empty path fails without a log line, unlike the failures inside the guard.
  if (outFile.empty()) return false;
  return Guarded(
      line, false,
      [&] {
        // Checked first, so that a folder at this path does not have its permissions changed by
        // the reset below.
        RequireFileOrMissing(outFile);
        CreateParentFolder(outFile);
        // Does nothing for a file that does not exist yet. Without the reset, an append to a file
        // its owner may not write normally fails and is logged.
        if (mode != WriteMode::AppendWithoutReset) FileIO::Reset(outFile);
        if (mode == WriteMode::Replace) {
          FileIO::Replace(outFile, data);
        } else {
          FileIO::Append(outFile, data);
        }
        return true;
      },
      outFile);
}

// Reads a file for a Safe read: nothing (and no line) for an empty path or a missing file.
template <class R, class Convert>
std::optional<R> ReadGuarded(const char* line, const std::string& inFile, Convert convert) {
  if (inFile.empty() || FileIO::KindOf(inFile) == FileIO::Kind::Missing) return std::nullopt;
  return Guarded(
      line, std::optional<R>(),
      [&]() -> std::optional<R> {
        RequireFileOrMissing(inFile);
        // Reading changes the file's permissions when the owner lacks write access. If that change
        // fails, the read fails with it.
        FileIO::Reset(inFile);
        // The conversion runs inside the guard, so an exception from it is logged as well.
        return convert(FileIO::ReadAll(inFile));
      },
      inFile);
}

// A missing folder is fine, but anything else at the path throws rather than being deleted.
void DeleteFolderIfPresent(const std::string& folderPath) {
  RequireFolderOrMissing(folderPath);
  if (FileIO::KindOf(folderPath) == FileIO::Kind::Folder) FileIO::DeleteTree(folderPath);
}

// An empty path or a missing file is nothing to do, so the caller reports success.
void DeleteIfPresent(const std::string& filePath) {
  if (filePath.empty()) return;
  const FileIO::Kind kind = FileIO::KindOf(filePath);
  if (kind == FileIO::Kind::Missing) return;
  RequireFileOrMissing(filePath);
  FileIO::Reset(filePath);
  FileIO::RemoveFile(filePath);
}

}  // namespace

std::string FileUtil::FormatToEnginePath(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string FileUtil::FormatToSysFilePath(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::optional<std::string> FileUtil::FullPathToAssetPath(const std::string& full_path) {
  // Both paths get forward slashes before they are compared, since either may come with
  // backslashes.
  const std::string path = FormatToEnginePath(full_path);
  const std::string data = FormatToEnginePath(engine::Application::DataPath());
  // Every string starts with an empty one, so an empty data path must be ruled out separately.
  if (data.empty() || !path.starts_with(data)) return std::nullopt;
  return AssetsFolderName + Paths::ReplaceAll(path, data, "");
}

// Searches backwards for the last dot of the file name. The result includes the dot and is in
// lower case: "a.tar.GZ" gives ".gz", while "name." gives an empty string.
std::string FileUtil::GetFileExtension(std::string_view path) {
  for (size_t i = path.size(); i-- > 0;) {
    const char c = path[i];
    // A separator ends the file name, so a dot in a folder name is not taken: "v1.2/readme" has no
    // extension.
    if (c == '/' || c == '\\') break;
    if (c != '.') continue;
    if (i + 1 == path.size()) return "";
    std::string ext(path.substr(i));
    for (char& ch : ext)
      ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return ext;
  }
  return "";
}

std::optional<std::vector<std::string>> FileUtil::GetSpecifyFilesInFolder(
    const std::string& path, const std::optional<std::vector<std::string>>& extensions,
    bool exclude) {
  // An empty path gives no list, which differs from the empty list for a folder without matching
  // files.
  if (path.empty()) return std::nullopt;
  return ListBelow(path, false, [&](const std::string& file) {
    if (!extensions) return true;
    // Extensions are compared exactly with GetFileExtension's result, so the list needs entries
    // such as ".png", in lower case with the dot. An empty entry stands for files without an
    // extension.
    const bool listed = std::find(extensions->begin(), extensions->end(), GetFileExtension(file)) !=
                        extensions->end();
    // Keeps listed files when `exclude` is false and unlisted ones when it is true. An empty list
    // thus keeps nothing or everything.
    return listed != exclude;
  });
}

std::optional<std::vector<std::string>> FileUtil::GetSpecifyFilesInFolder(
    const std::string& path, const std::string& pattern) {
  if (path.empty()) return std::nullopt;
  return ListBelow(path, false, [&](const std::string& file) {
    // Only the file name is matched, not the folders before it, and upper and lower case differ.
    return MatchesPattern(fs::path(file).filename().string(), pattern);
  });
}

std::optional<std::vector<std::string>> FileUtil::GetAllFilesInFolder(const std::string& path) {
  return GetSpecifyFilesInFolder(path, std::nullopt, false);
}

std::vector<std::string> FileUtil::GetAllDirsInFolder(const std::string& path) {
  // Unlike the file listings, which return no value for an empty path, this one throws.
  if (path.empty()) throw std::invalid_argument("GetAllDirsInFolder needs a folder path");
  return ListBelow(path, true, [](const std::string&) { return true; });
}

// A folder answers false, and so does a link without a target; devices and other special files
// answer true.
bool FileUtil::IsExist(const std::string& inFile) {
  const FileIO::Kind kind = FileIO::KindOf(inFile);
  return kind == FileIO::Kind::File || kind == FileIO::Kind::Other;
}

void FileUtil::CheckFileAndCreateDirWhenNeeded(const std::string& filePath) {
  // Creates the folders above the file, not the file itself.
  if (!filePath.empty()) CreateParentFolder(filePath);
}

void FileUtil::CheckDirAndCreateWhenNeeded(const std::string& folderPath) {
  // Anything already at the path, even a file, counts as present and is left alone without an
  // error.
  if (!folderPath.empty() && FileIO::KindOf(folderPath) == FileIO::Kind::Missing) {
    FileIO::CreateFolders(folderPath);
  }
}

// A missing folder throws here, whereas SafeDeleteDir counts it as success.
void FileUtil::DeleteDirectory(const std::string& dirPath) {
  FileIO::DeleteTree(dirPath);
}

bool FileUtil::SafeWriteAllBytes(const std::string& outFile, const std::vector<uint8_t>& outBytes) {
  // A view over the caller's bytes, so nothing is copied before the write.
  const std::string_view data(reinterpret_cast<const char*>(outBytes.data()), outBytes.size());
  return WriteFile("SafeWriteAllBytes failed! path = {0} with err = {1}", outFile, data,
                   WriteMode::Replace);
}

bool FileUtil::SafeWriteAllLines(const std::string& outFile,
                                 const std::vector<std::string>& outLines) {
  // An empty list still writes, leaving an empty file.
  return WriteFile("SafeWriteAllLines failed! path = {0} with err = {1}", outFile,
                   JoinLines(outLines), WriteMode::Replace);
}

bool FileUtil::SafeAppendAllLines(const std::string& outFile,
                                  const std::vector<std::string>& outLines) {
  return WriteFile("SafeAppendAllLines failed! path = {0} with err = {1}", outFile,
                   JoinLines(outLines), WriteMode::Append);
}

bool FileUtil::SafeAppendAllLines2(const std::string& outFile,
                                   const std::vector<std::string>& outLines) {
  // The one write that leaves the file's permissions as they are.
  return WriteFile("SafeAppendAllLines2 failed! path = {0} with err = {1}", outFile,
                   JoinLines(outLines), WriteMode::AppendWithoutReset);
}

bool FileUtil::SafeWriteAllText(const std::string& outFile, std::string_view text) {
  return WriteFile("SafeWriteAllText failed! path = {0} with err = {1}", outFile, text,
                   WriteMode::Replace);
}

std::optional<std::vector<uint8_t>> FileUtil::SafeReadAllBytes(const std::string& inFile) {
  return ReadGuarded<std::vector<uint8_t>>(
      "SafeReadAllBytes failed! path = {0} with err = {1}", inFile,
      [](const std::string& bytes) { return std::vector<uint8_t>(bytes.begin(), bytes.end()); });
}

std::optional<std::vector<std::string>> FileUtil::SafeReadAllLines(const std::string& inFile) {
  return ReadGuarded<std::vector<std::string>>(
      "SafeReadAllLines failed! path = {0} with err = {1}", inFile,
      [](std::string text) { return SplitLines(WithoutByteOrderMark(std::move(text))); });
}

std::optional<std::string> FileUtil::SafeReadAllText(const std::string& inFile) {
  return ReadGuarded<std::string>(
      "SafeReadAllText failed! path = {0} with err = {1}", inFile,
      [](std::string text) { return WithoutByteOrderMark(std::move(text)); });
}

bool FileUtil::SafeClearDir(const std::string& folderPath) {
  if (folderPath.empty()) return true;
  return Guarded(
      "SafeClearDir failed! path = {0} with err = {1}", false,
      [&] {
        // Clearing means deleting the whole folder and creating it anew, so a missing folder is
        // created too. If the deletion fails, the folder is not recreated and may be partly
        // emptied.
        DeleteFolderIfPresent(folderPath);
        FileIO::CreateFolders(folderPath);
        return true;
      },
      folderPath);
}

bool FileUtil::SafeDeleteDir(const std::string& folderPath) {
  if (folderPath.empty()) return true;
  return Guarded(
      "SafeDeleteDir failed! path = {0} with err: {1}", false,
      [&] {
        // A folder that does not exist is success, so the call can be repeated.
        DeleteFolderIfPresent(folderPath);
        return true;
      },
      folderPath);
}

bool FileUtil::SafeDeleteFile(const std::string& filePath) {
  return Guarded(
      "SafeDeleteFile failed! path = {0} with err: {1}", false,
      [&] {
        // Empty and missing paths return quietly from here, so both give true.
        DeleteIfPresent(filePath);
        return true;
      },
      filePath);
}

bool FileUtil::SafeRenameFile(const std::string& sourceFileName, const std::string& destFileName) {
  if (sourceFileName.empty()) return false;
  return Guarded(
      "SafeRenameFile failed! path = {0} with err: {1}", false,
      [&] {
        RequireFileOrMissing(sourceFileName);
        // A missing source counts as success, even when the target path is empty, because this
        // test comes first.
        if (FileIO::KindOf(sourceFileName) == FileIO::Kind::Missing) return true;
        // Thrown inside the guard so that the empty target is logged and the call returns false.
        if (destFileName.empty()) throw std::invalid_argument("no target path");
        // The move replaces the target in one step, so a failed move keeps the old target.
        RequireFileOrMissing(destFileName);
        // The file keeps the added write permission under its new name.
        FileIO::Reset(sourceFileName);
        CreateParentFolder(destFileName);
        FileIO::Move(sourceFileName, destFileName);
        return true;
      },
      sourceFileName);
}

bool FileUtil::SafeCopyFile(const std::string& fromFile, const std::string& toFile) {
  // A missing source is a failure here, though without a log line; SafeRenameFile answers true in
  // that case.
  if (fromFile.empty() || FileIO::KindOf(fromFile) == FileIO::Kind::Missing) return false;
  return Guarded(
      "SafeCopyFile failed! formFile = {0}, toFile = {1}, with err = {2}", false,
      [&] {
        // The source is only checked, not reset, so its permissions stay unchanged.
        RequireFileOrMissing(fromFile);
        if (toFile.empty()) throw std::invalid_argument("no target path");
        RequireFileOrMissing(toFile);
        CreateParentFolder(toFile);
        // The copy replaces the target in one step, so a failed copy keeps the old target.
        FileIO::Copy(fromFile, toFile);
        return true;
      },
      fromFile, toFile);
}

}  // namespace Orvo
