#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace Orvo {

// The file-system primitives beneath FileUtil. Every failure is a std::system_error whose text
// names the access and the system's reason; nothing is logged here. Any thread.
class FileIO {
 public:
  // The whole content of a file; a folder is an error (EISDIR).
  static std::string ReadAll(const std::string& path);
  // Reads the file to its end in chunks, handing each on.
  static void ReadChunks(const std::string& path,
                         const std::function<void(std::string_view)>& chunk);

  // Replaces the file's content. A regular file (or a new one) is written beside the target and
  // renamed over it, so a failed write (a full disk) leaves the earlier content in place; other
  // targets (devices, links) are written in place.
  static void Replace(const std::string& path, std::string_view data);
  // Copies `from` over `to` the same way, streaming.
  static void Copy(const std::string& from, const std::string& to);
  // Appends, creating the file when missing.
  static void Append(const std::string& path, std::string_view data);

  // "Normal attributes": gives the owner write permission when the file lacks it.
  static void Reset(const std::string& path);
  static void CreateFolders(const std::string& path);
  static void RemoveFile(const std::string& path);
  static void Move(const std::string& from, const std::string& to);
  // Deletes a folder and everything below it, resetting each file first. Links are removed,
  // never followed.
  static void DeleteTree(const std::string& path);

  enum class Kind { Missing, File, Folder, Other };
  // What the path names, following links.
  static Kind KindOf(const std::string& path);
};

}  // namespace Orvo
