/*
 * Exercises the file helpers on a real temporary folder and pins down what they return, what they
 * leave on disk and what they log. Success must leave the console empty, and a failure may log at
 * most one error line. Plain tests call a helper and look at the disk, often with Slurp, which
 * does not depend on the helpers. Failure tests pass tables of cases to Run, which clears the
 * console before each case and inspects it after. Failures come from unsuitable paths, from
 * /dev/full, or from a ScopedFileFault that lasts as long as its scope.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/Logger.h"
#include "engine/console/Console.h"
#include "platform/FileFaults.h"
#include "platform/FileUtil.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;
using Orvo::FileAccess;
using Orvo::FileUtil;
using Strings = std::vector<std::string>;

// Reads the bytes as they are, without converting line breaks. A missing file gives "" just like
// an empty one, so tests that care about existence check it separately.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

class FileUtilTest : public ::testing::Test {
 protected:
  // The level is static and shared by all tests in the program, so TearDown has to put it back.
  void SetUp() override { Orvo::Logger::LogLevel = 1; }
  void TearDown() override { Orvo::Logger::LogLevel = 0; }
  // Turns a name inside the temporary folder into its full path.
  std::string P(const std::string& relative) const { return (dir.Path() / relative).string(); }

  orvo::test::TempDir dir;
  engine::ConsoleCapture console;
};

TEST_F(FileUtilTest, PathForms) {
  EXPECT_EQ(FileUtil::FormatToEnginePath("a\\b/c\\d"), "a/b/c/d");
  EXPECT_EQ(FileUtil::FormatToSysFilePath("a\\b/c\\d"), "a\\b\\c\\d");
  // The extension runs from the last dot of the last path segment and is lower-cased: "x.tar.GZ"
  // gives ".gz". The dot in "a/b.c/readme" belongs to a folder, a backslash separates segments
  // too, and a lone trailing dot gives nothing. ".bashrc" counts as all extension, where
  // std::filesystem would report none.
  const struct {
    const char* path;
    const char* extension;
  } cases[] = {
      {"Login.PNG", ".png"},  {"a/b.c/readme", ""}, {"noext", ""},          {"x.tar.GZ", ".gz"},
      {"dir\\f.Lua", ".lua"}, {"trailing.", ""},    {".bashrc", ".bashrc"}, {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(FileUtil::GetFileExtension(c.path), c.extension) << c.path;
}

TEST_F(FileUtilTest, FullPathToAssetPathStripsTheDataFolder) {
  orvo::test::TestPlayer player;
  const std::string data = engine::Application::DataPath();
  // The data folder itself is replaced by "Assets", and the rest of the path is kept.
  EXPECT_EQ(FileUtil::FullPathToAssetPath(data + "/Lua/main.lua"), "Assets/Lua/main.lua");
  // Backslashes are accepted on input, but the asset path comes back with forward slashes.
  EXPECT_EQ(
      FileUtil::FullPathToAssetPath(FileUtil::FormatToSysFilePath(data) + "\\OVAssets\\x.png"),
      "Assets/OVAssets/x.png");
  EXPECT_EQ(FileUtil::FullPathToAssetPath("/elsewhere/x.png"), std::nullopt);
}

TEST_F(FileUtilTest, ListingsFilterByExtensionAndPattern) {
  for (const char* f : {"a.txt", "b.TXT", "c.lua", "sub/d.txt", "sub/deeper/e"})
    dir.Write(f, "x");
  // Makes the results relative but keeps their order, so the expected lists pin the order as well.
  // value() throws if the listing returned nothing, which fails the test.
  const auto rel = [&](const std::optional<Strings>& found) {
    Strings out;
    for (const std::string& f : found.value())
      out.push_back(fs::relative(f, dir.Path()).string());
    return out;
  };
  const Strings txt = {".txt"};
  // The last argument inverts the filter: false keeps the files that match, true keeps the others.
  // The case of the file's extension is ignored, so b.TXT matches ".txt".
  EXPECT_EQ(rel(FileUtil::GetSpecifyFilesInFolder(dir.Str(), txt, false)),
            (Strings{"a.txt", "b.TXT", "sub/d.txt"}));
  // A file without an extension matches no filter and so lands among the others.
  EXPECT_EQ(rel(FileUtil::GetSpecifyFilesInFolder(dir.Str(), txt, true)),
            (Strings{"c.lua", "sub/deeper/e"}));
  // The filter itself is not lower-cased, so ".TXT" matches nothing, not even b.TXT.
  EXPECT_EQ(rel(FileUtil::GetSpecifyFilesInFolder(dir.Str(), Strings{".TXT"}, false)), Strings{});
  EXPECT_EQ(rel(FileUtil::GetAllFilesInFolder(dir.Str())).size(), 5u);
  // A std::string selects the overload that takes a pattern. It is matched against the file name
  // at any depth and respects case, which leaves b.TXT out this time.
  EXPECT_EQ(rel(FileUtil::GetSpecifyFilesInFolder(dir.Str(), std::string("*.txt"))),
            (Strings{"a.txt", "sub/d.txt"}));
  EXPECT_EQ(rel(FileUtil::GetSpecifyFilesInFolder(dir.Str(), std::string("?.l*"))),
            (Strings{"c.lua"}));
  // An empty path gives no list at all, while a folder that does not exist throws, as checked at
  // the end.
  EXPECT_EQ(FileUtil::GetAllFilesInFolder(""), std::nullopt);
  Strings dirs;
  for (const std::string& d : FileUtil::GetAllDirsInFolder(dir.Str())) {
    dirs.push_back(fs::relative(d, dir.Path()).string());
  }
  // Folders at all depths are listed, a parent before its child.
  EXPECT_EQ(dirs, (Strings{"sub", "sub/deeper"}));
  EXPECT_TRUE(FileUtil::IsExist(P("a.txt")));
  // Only files count as existing here; a folder does not.
  EXPECT_FALSE(FileUtil::IsExist(P("sub")));
  EXPECT_FALSE(FileUtil::IsExist(P("nothing")));
  EXPECT_THROW(FileUtil::GetAllFilesInFolder(P("nothing")), std::exception);
}

TEST_F(FileUtilTest, FoldersAreCreatedWhenNeeded) {
  // Given a file path, this creates the folders above it and leaves the file itself to the caller.
  FileUtil::CheckFileAndCreateDirWhenNeeded(P("x/y/file.txt"));
  EXPECT_TRUE(fs::is_directory(P("x/y")));
  EXPECT_FALSE(fs::exists(P("x/y/file.txt")));
  FileUtil::CheckDirAndCreateWhenNeeded(P("m/n"));
  EXPECT_TRUE(fs::is_directory(P("m/n")));
}

TEST_F(FileUtilTest, TextAndBytesRoundTrip) {
  EXPECT_TRUE(FileUtil::SafeWriteAllText(P("new/folder/t.txt"), "héllo\nworld"));
  // The disk is checked before the helper reads the text back, so a writer and a reader that are
  // wrong in matching ways cannot hide each other.
  EXPECT_EQ(Slurp(P("new/folder/t.txt")), "héllo\nworld");
  EXPECT_EQ(FileUtil::SafeReadAllText(P("new/folder/t.txt")), "héllo\nworld");

  EXPECT_TRUE(FileUtil::SafeWriteAllLines(P("l.txt"), {"a", "", "b"}));
  // Each line gets a line feed, the last one included, and an empty line is just the line feed.
  EXPECT_EQ(Slurp(P("l.txt")), "a\n\nb\n");
  EXPECT_TRUE(FileUtil::SafeAppendAllLines(P("l.txt"), {"c"}));
  EXPECT_TRUE(FileUtil::SafeAppendAllLines2(P("l.txt"), {"d", "e"}));
  EXPECT_EQ(Slurp(P("l.txt")), "a\n\nb\nc\nd\ne\n");
  // The final line feed ends "e" and does not add an empty seventh line.
  EXPECT_EQ(FileUtil::SafeReadAllLines(P("l.txt")), (Strings{"a", "", "b", "c", "d", "e"}));
  // Appending creates both the folder and the file when they are missing.
  EXPECT_TRUE(FileUtil::SafeAppendAllLines2(P("fresh/log.txt"), {"first"}));
  EXPECT_EQ(Slurp(P("fresh/log.txt")), "first\n");

  // Zeros at both ends, a line feed and 0xFF would show any treatment of the data as text.
  const std::vector<uint8_t> bytes = {0, 1, 0xFF, '\n', 0};
  EXPECT_TRUE(FileUtil::SafeWriteAllBytes(P("b.bin"), bytes));
  EXPECT_EQ(FileUtil::SafeReadAllBytes(P("b.bin")), bytes);
  EXPECT_TRUE(console.Lines().empty());
}

TEST_F(FileUtilTest, ReadingAcceptsEveryLineBreakAndDropsAByteOrderMark) {
  dir.Write("w.txt", "\xEF\xBB\xBFone\r\ntwo\rthree\nfour");
  // A carriage return followed by a line feed is one break, so no empty line appears between "one"
  // and "two".
  EXPECT_EQ(FileUtil::SafeReadAllLines(P("w.txt")), (Strings{"one", "two", "three", "four"}));
  // Reading as text drops the mark as well but leaves the line breaks as they were.
  EXPECT_EQ(FileUtil::SafeReadAllText(P("w.txt")), "one\r\ntwo\rthree\nfour");
  dir.Write("empty.txt", "");
  // An empty file gives an empty list, which differs from the missing result that a nonexistent
  // file gives.
  EXPECT_EQ(FileUtil::SafeReadAllLines(P("empty.txt")), Strings{});
}

TEST_F(FileUtilTest, ReadOnlyFilesAreResetBeforeWriting) {
  dir.Write("ro.txt", "old");
  fs::permissions(P("ro.txt"), fs::perms::owner_read | fs::perms::group_read);
  EXPECT_TRUE(FileUtil::SafeWriteAllText(P("ro.txt"), "new"));
  EXPECT_EQ(Slurp(P("ro.txt")), "new");
  // The permission is checked as well as the content, because a privileged user could write to the
  // file without any reset.
  EXPECT_NE(fs::status(P("ro.txt")).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(FileUtilTest, RenameAndCopyReplaceTheirTarget) {
  dir.Write("src.txt", "S");
  dir.Write("dst.txt", "D");
  EXPECT_TRUE(FileUtil::SafeRenameFile(P("src.txt"), P("dst.txt")));
  EXPECT_FALSE(fs::exists(P("src.txt")));
  EXPECT_EQ(Slurp(P("dst.txt")), "S");

  dir.Write("other.txt", "O");
  // The renamed file is now the source. One copy replaces an existing file, the other needs a
  // folder that has to be created first.
  EXPECT_TRUE(FileUtil::SafeCopyFile(P("dst.txt"), P("other.txt")));
  EXPECT_TRUE(FileUtil::SafeCopyFile(P("dst.txt"), P("deep/copy.txt")));
  EXPECT_EQ(Slurp(P("other.txt")), "S");
  EXPECT_EQ(Slurp(P("deep/copy.txt")), "S");
  EXPECT_EQ(Slurp(P("dst.txt")), "S");
  EXPECT_TRUE(console.Lines().empty());
}

TEST_F(FileUtilTest, ClearAndDeleteFolders) {
  dir.Write("tree/a.txt", "a");
  dir.Write("tree/sub/b.txt", "b");
  // A read-only file inside the tree must not stop the clearing.
  fs::permissions(P("tree/sub/b.txt"), fs::perms::owner_read);
  dir.Write("outside/keep.txt", "k");
  // The link leads out of the tree, so following it while clearing would delete keep.txt.
  fs::create_directory_symlink(P("outside"), P("tree/link"));

  EXPECT_TRUE(FileUtil::SafeClearDir(P("tree")));
  // Clearing empties the folder but keeps the folder itself.
  EXPECT_TRUE(fs::is_directory(P("tree")));
  EXPECT_TRUE(fs::is_empty(P("tree")));
  EXPECT_TRUE(fs::exists(P("outside/keep.txt"))) << "a link is removed, not followed";

  // Clearing a folder that does not exist creates it, along with its parent. Deleting "missing"
  // afterwards therefore has to remove a nested folder too.
  EXPECT_TRUE(FileUtil::SafeClearDir(P("missing/made")));
  EXPECT_TRUE(fs::is_directory(P("missing/made")));
  EXPECT_TRUE(FileUtil::SafeDeleteDir(P("missing")));
  EXPECT_FALSE(fs::exists(P("missing")));
  EXPECT_TRUE(console.Lines().empty());
}

// Each Safe operation under a bad condition: its result, and the single line it logs (none when
// the expected prefix is empty).
struct BadCase {
  std::string name;
  // Returns true when the operation gave the result wanted for this case. That is not always a
  // failure: deleting a missing file is expected to succeed.
  std::function<bool(FileUtilTest&)> failedAsExpected;
  std::string line;  // expected start of the one error line; empty: no line
};

class SafeOperationFailures : public FileUtilTest {
 public:
  // Runs the cases in order on the same folder, so what one case leaves on disk is seen by the
  // next. After the call the console holds only the output of the last case.
  void Run(const std::vector<BadCase>& cases) {
    for (const BadCase& c : cases) {
      // Without this, a line from an earlier case would be counted against the current one.
      console.Clear();
      EXPECT_TRUE(c.failedAsExpected(*this)) << c.name;
      const auto lines = console.Lines();
      if (c.line.empty()) {
        EXPECT_TRUE(lines.empty()) << c.name << ": " << (lines.empty() ? "" : lines[0].text);
        continue;
      }
      // Guards the access to lines[0]. A failure leaves Run and skips the remaining cases, but the
      // calling test goes on.
      ASSERT_EQ(lines.size(), 1u) << c.name;
      EXPECT_EQ(lines[0].kind, engine::Console::Kind::Error) << c.name;
      // Only the start is compared, since the rest is the system's own error text.
      EXPECT_TRUE(lines[0].text.starts_with(c.line)) << c.name << ": " << lines[0].text;
    }
  }
};

TEST_F(SafeOperationFailures, MissingAndEmptyPathsFollowEachOperationsRule) {
  const std::string none = P("none/such.txt");
  // Reading or copying something missing fails without a line, whereas deleting or renaming it
  // counts as done. With an empty path, clearing succeeds, but reading, writing, appending and
  // renaming fail. None of these cases logs anything.
  Run({
      {"read bytes of a missing file", [&](auto&) { return !FileUtil::SafeReadAllBytes(none); },
       ""},
      {"read lines of a missing file", [&](auto&) { return !FileUtil::SafeReadAllLines(none); },
       ""},
      {"read text of a missing file", [&](auto&) { return !FileUtil::SafeReadAllText(none); }, ""},
      {"delete a missing file", [&](auto&) { return FileUtil::SafeDeleteFile(none); }, ""},
      {"delete a missing folder", [&](auto&) { return FileUtil::SafeDeleteDir(none); }, ""},
      {"rename a missing file", [&](auto&) { return FileUtil::SafeRenameFile(none, P("t")); }, ""},
      {"copy a missing file", [&](auto&) { return !FileUtil::SafeCopyFile(none, P("t")); }, ""},
      {"write to no path", [&](auto&) { return !FileUtil::SafeWriteAllText("", "x"); }, ""},
      {"append to no path", [&](auto&) { return !FileUtil::SafeAppendAllLines2("", {"x"}); }, ""},
      {"read no path", [&](auto&) { return !FileUtil::SafeReadAllText(""); }, ""},
      {"clear no path", [&](auto&) { return FileUtil::SafeClearDir(""); }, ""},
      {"rename no path", [&](auto&) { return !FileUtil::SafeRenameFile("", P("t")); }, ""},
  });
  // Both the rename and the copy named this target, and neither may have created it.
  EXPECT_FALSE(fs::exists(P("t")));
}

TEST_F(SafeOperationFailures, TheWrongKindOfPathIsOneLine) {
  fs::create_directories(P("folder"));
  dir.Write("file.txt", "f");
  const std::string folder = P("folder");
  const std::string file = P("file.txt");
  // The expected texts follow each operation's own wording: deleting and renaming write "with err:
  // ", the others "with err = ". Copying names both paths, the first as "formFile".
  Run({
      {"write bytes over a folder",
       [&](auto&) { return !FileUtil::SafeWriteAllBytes(folder, {1}); },
       "SafeWriteAllBytes failed! path = " + folder + " with err = "},
      {"write lines over a folder",
       [&](auto&) { return !FileUtil::SafeWriteAllLines(folder, {"a"}); },
       "SafeWriteAllLines failed! path = " + folder + " with err = "},
      {"append over a folder", [&](auto&) { return !FileUtil::SafeAppendAllLines(folder, {"a"}); },
       "SafeAppendAllLines failed! path = " + folder + " with err = "},
      {"append2 over a folder",
       [&](auto&) { return !FileUtil::SafeAppendAllLines2(folder, {"a"}); },
       "SafeAppendAllLines2 failed! path = " + folder + " with err = "},
      {"write text over a folder", [&](auto&) { return !FileUtil::SafeWriteAllText(folder, "a"); },
       "SafeWriteAllText failed! path = " + folder + " with err = "},
      {"read bytes of a folder", [&](auto&) { return !FileUtil::SafeReadAllBytes(folder); },
       "SafeReadAllBytes failed! path = " + folder + " with err = "},
      {"read lines of a folder", [&](auto&) { return !FileUtil::SafeReadAllLines(folder); },
       "SafeReadAllLines failed! path = " + folder + " with err = "},
      {"read text of a folder", [&](auto&) { return !FileUtil::SafeReadAllText(folder); },
       "SafeReadAllText failed! path = " + folder + " with err = "},
      {"delete a folder as a file", [&](auto&) { return !FileUtil::SafeDeleteFile(folder); },
       "SafeDeleteFile failed! path = " + folder + " with err: "},
      {"rename a folder", [&](auto&) { return !FileUtil::SafeRenameFile(folder, P("f2")); },
       "SafeRenameFile failed! path = " + folder + " with err: "},
      {"rename over a folder", [&](auto&) { return !FileUtil::SafeRenameFile(file, folder); },
       "SafeRenameFile failed! path = " + file + " with err: "},
      {"copy a folder", [&](auto&) { return !FileUtil::SafeCopyFile(folder, P("f2")); },
       "SafeCopyFile failed! formFile = " + folder + ", toFile = " + P("f2") + ", with err = "},
      {"clear a file as a folder", [&](auto&) { return !FileUtil::SafeClearDir(file); },
       "SafeClearDir failed! path = " + file + " with err = "},
      {"delete a file as a folder", [&](auto&) { return !FileUtil::SafeDeleteDir(file); },
       "SafeDeleteDir failed! path = " + file + " with err: "},
  });
  // After all the refused operations, the folder is still a folder and the file still has its
  // content.
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(Slurp(file), "f");
}

TEST_F(SafeOperationFailures, AFullDeviceIsOneLine) {
  // /dev/full accepts opening and fails every write with "no space left".
  Run({
      {"write bytes",
       [](auto&) {
         return !FileUtil::SafeWriteAllBytes("/dev/full", {1, 2});
       },
       "SafeWriteAllBytes failed! path = /dev/full with err = "},
      {"write text", [](auto&) { return !FileUtil::SafeWriteAllText("/dev/full", "abc"); },
       "SafeWriteAllText failed! path = /dev/full with err = "},
      {"append", [](auto&) { return !FileUtil::SafeAppendAllLines2("/dev/full", {"x"}); },
       "SafeAppendAllLines2 failed! path = /dev/full with err = "},
  });
  // Run clears the console before each case, so this looks at the line of the append, the last
  // one.
  EXPECT_TRUE(console.Contains(std::strerror(ENOSPC)));
}

TEST_F(SafeOperationFailures, AFullDiskKeepsTheEarlierContent) {
  dir.Write("keep.txt", "earlier");
  dir.Write("source.txt", "source");
  // The fault covers the whole temporary folder, so writing to a new file beside the target fails
  // just as writing to the target does. The two files are created before it starts.
  const Orvo::ScopedFileFault full(dir.Str(), FileAccess::Write, ENOSPC);
  const std::string keep = P("keep.txt");
  Run({
      {"write text", [&](auto&) { return !FileUtil::SafeWriteAllText(keep, "new"); },
       "SafeWriteAllText failed! path = " + keep + " with err = "},
      {"write lines", [&](auto&) { return !FileUtil::SafeWriteAllLines(keep, {"new"}); },
       "SafeWriteAllLines failed! path = " + keep + " with err = "},
      {"write bytes", [&](auto&) { return !FileUtil::SafeWriteAllBytes(keep, {1}); },
       "SafeWriteAllBytes failed! path = " + keep + " with err = "},
      {"append", [&](auto&) { return !FileUtil::SafeAppendAllLines(keep, {"more"}); },
       "SafeAppendAllLines failed! path = " + keep + " with err = "},
      {"copy over", [&](auto&) { return !FileUtil::SafeCopyFile(P("source.txt"), keep); },
       "SafeCopyFile failed! formFile = " + P("source.txt") + ", toFile = " + keep +
           ", with err = "},
  });
  // The content must survive all five attempts, the append and the copy included.
  EXPECT_EQ(Slurp(keep), "earlier");
  // The two entries are keep.txt and source.txt.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2)
      << "no temporary file is left behind";
}

TEST_F(SafeOperationFailures, UnreadableFilesAndRefusedChangesAreOneLine) {
  dir.Write("secret.txt", "s");
  dir.Write("tree/x.txt", "x");
  const std::string secret = P("secret.txt");
  {
    // The inner block ends this fault before the next one begins, so the later cases meet only
    // refused metadata changes.
    const Orvo::ScopedFileFault denied(secret, FileAccess::Read, EACCES);
    Run({
        {"read bytes", [&](auto&) { return !FileUtil::SafeReadAllBytes(secret); },
         "SafeReadAllBytes failed! path = " + secret + " with err = "},
        {"read lines", [&](auto&) { return !FileUtil::SafeReadAllLines(secret); },
         "SafeReadAllLines failed! path = " + secret + " with err = "},
        {"read text", [&](auto&) { return !FileUtil::SafeReadAllText(secret); },
         "SafeReadAllText failed! path = " + secret + " with err = "},
        {"copy", [&](auto&) { return !FileUtil::SafeCopyFile(secret, P("c.txt")); },
         "SafeCopyFile failed! formFile = " + secret},
    });
    EXPECT_TRUE(console.Contains(std::strerror(EACCES)));
  }
  // Refuses changes to the folder tree rather than reading or writing of content. The last case
  // needs a new folder "n" for its file, and the write fails along with it.
  const Orvo::ScopedFileFault refused(dir.Str(), FileAccess::Metadata, EPERM);
  Run({
      {"delete", [&](auto&) { return !FileUtil::SafeDeleteFile(secret); },
       "SafeDeleteFile failed! path = " + secret + " with err: "},
      {"rename", [&](auto&) { return !FileUtil::SafeRenameFile(secret, P("moved")); },
       "SafeRenameFile failed! path = " + secret + " with err: "},
      {"delete folder", [&](auto&) { return !FileUtil::SafeDeleteDir(P("tree")); },
       "SafeDeleteDir failed! path = " + P("tree") + " with err: "},
      {"clear folder", [&](auto&) { return !FileUtil::SafeClearDir(P("tree")); },
       "SafeClearDir failed! path = " + P("tree") + " with err = "},
      {"write into a new folder", [&](auto&) { return !FileUtil::SafeWriteAllText(P("n/f"), "x"); },
       "SafeWriteAllText failed! path = " + P("n/f") + " with err = "},
  });
  // The refused deletions, rename and clearing must have left both files in place.
  EXPECT_TRUE(fs::exists(secret));
  EXPECT_TRUE(fs::exists(P("tree/x.txt")));
}

}  // namespace
