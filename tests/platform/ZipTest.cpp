/*
 * Packs folders and extracts archives through OVZipUtil, using real files in a temporary folder,
 * and compares whole directory trees. Ordinary archives come from CreateZip. Those that it would
 * not produce, such as ones with climbing names, links or false sizes, are built directly with
 * libzip or patched byte by byte. Refusals must arrive as OVZipError with nothing written outside
 * the target. The last test follows the callback hooks through packing, extracting and failure.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/console/Console.h"
#include "platform/OVZipCallback.h"
#include "platform/OVZipError.h"
#include "platform/OVZipReader.h"
#include "platform/OVZipUtil.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;
using Orvo::OVZipError;
using Orvo::OVZipUtil;

// Binary mode keeps the bytes unchanged. A file that can't be opened reads as an empty string, not
// as an error.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every file (relative path -> content) and folder (relative path + "/") below `root`.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).generic_string();
    if (entry.is_directory()) {
      // The trailing slash keeps an empty folder distinct from an empty file. The map is sorted by
      // name, so two trees compare equal whatever order the disk lists them in.
      tree[name + "/"] = "";
    } else {
      tree[name] = ReadFile(entry.path());
    }
  }
  return tree;
}

// The fixed seed gives the same bytes on each run, and such data hardly compresses, unlike the
// runs of one letter used elsewhere.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes)
    c = static_cast<char>(random());
  return bytes;
}

struct RawEntry {
  std::string name;
  std::string content;
  bool link = false;
};

// Writes an archive of the entries exactly as named (no checks), deflated.
void WriteRawZip(const fs::path& path, const std::vector<RawEntry>& entries) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  ASSERT_NE(archive, nullptr);
  for (const RawEntry& e : entries) {
    // With 0 as the last argument libzip doesn't take over the buffer, and it reads the bytes when
    // the archive is closed. `entries` must therefore stay alive and unchanged until zip_close.
    zip_source_t* source = zip_source_buffer(archive, e.content.data(), e.content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, e.name.c_str(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0) << e.name;
    zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 0);
    if (e.link) {
      // For entries marked as Unix, the upper 16 bits of the attributes hold the file mode.
      // S_IFLNK there turns the entry into a symbolic link whose content is the path it points to.
      zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
  }
  ASSERT_EQ(zip_close(archive), 0);
}

// Rewrites the uncompressed size that the local and central headers of `name` declare.
void PatchDeclaredSize(const fs::path& path, const std::string& name, uint32_t size) {
  std::string bytes = ReadFile(path);
  // Writes four bytes, lowest first, as zip headers store numbers: 1000 is 0x3E8 and becomes E8 03
  // 00 00.
  const auto put = [&bytes](size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  // In a local header the name starts at byte 30 and the uncompressed size at byte 22. Only the
  // leading bytes of the name are compared, so `name` must not be the beginning of another entry's
  // name.
  for (size_t at = 0; (at = bytes.find("PK\x03\x04", at)) != std::string::npos; ++at) {
    if (bytes.compare(at + 30, name.size(), name) == 0) put(at + 22, size);
  }
  // The central directory repeats the size, there at byte 24 with the name at byte 46. Both copies
  // are changed so that the headers agree with each other and just the data contradicts them.
  for (size_t at = 0; (at = bytes.find("PK\x01\x02", at)) != std::string::npos; ++at) {
    if (bytes.compare(at + 46, name.size(), name) == 0) put(at + 24, size);
  }
  WriteFile(path, bytes);
}

class ZipTest : public ::testing::Test {
 protected:
  fs::path Source() const { return dir.Path() / "source"; }
  fs::path Target() const { return dir.Path() / "target"; }
  fs::path Archive() const { return dir.Path() / "archive.zip"; }
  // The tree mixes well and badly compressible content, nested folders, names outside ASCII and an
  // empty folder, so a lost folder or a wrongly encoded name shows up in the comparison.
  void MakeSource() {
    WriteFile(Source() / "readme.txt", std::string(50000, 'a'));
    WriteFile(Source() / "data" / "blob.bin", RandomBytes(300000, 7));
    WriteFile(Source() / "data" / "deep" / "level.json", "{\"level\": 3}");
    WriteFile(Source() / "数据" / "名前.txt", "中文内容");
    WriteFile(Source() / "notes.md", "# notes");
    fs::create_directories(Source() / "empty");
  }
  orvo::test::TempDir dir;
};

TEST_F(ZipTest, PackedFolderExtractsToTheSameTree) {
  MakeSource();
  OVZipUtil::CreateZip(Archive().string(), Source().string(), true, std::nullopt);
  OVZipUtil::ExtractZip(Archive().string(), Target().string(), std::nullopt);
  EXPECT_EQ(Tree(Target()), Tree(Source()));
  const auto reader = Orvo::OVZipReader::Open(Archive().string());
  for (size_t i = 0; i < reader.Count(); ++i) {
    const Orvo::OVZipEntry entry = reader.Entry(i);
    if (entry.name == "readme.txt") {
      // 50000 equal letters shrink below 1000 bytes only if the entry was really compressed and
      // not just stored.
      EXPECT_LT(entry.compressedSize, 1000) << "deflated";
    }
  }
}

TEST_F(ZipTest, WithoutRecursionOnlyTheTopFilesArePacked) {
  MakeSource();
  OVZipUtil::CreateZip(Archive().string(), Source().string(), false, std::nullopt);
  OVZipUtil::ExtractZip(Archive().string(), Target().string(), "");
  EXPECT_EQ(Tree(Target()), (std::map<std::string, std::string>{
                                {"notes.md", "# notes"}, {"readme.txt", std::string(50000, 'a')}}));
}

TEST_F(ZipTest, AnEmptyFolderMakesAnEmptyArchive) {
  fs::create_directories(Source());
  OVZipUtil::CreateZip(Archive().string(), Source().string(), true, std::nullopt);
  // An archive without entries must still open, and extracting it below still creates the target
  // folder.
  EXPECT_EQ(Orvo::OVZipReader::Open(Archive().string()).Count(), 0u);
  OVZipUtil::ExtractZip(Archive().string(), Target().string(), std::nullopt);
  EXPECT_TRUE(fs::is_directory(Target()));
  EXPECT_TRUE(fs::is_empty(Target()));
}

TEST_F(ZipTest, FiltersChooseEntriesWhenPackingAndWhenExtracting) {
  MakeSource();
  // A filter is a list of regular expressions separated by semicolons, and a leading minus
  // excludes. "^data/;-\\.bin$" first picks data/blob.bin and data/deep/level.json, then drops
  // blob.bin. With exclusions alone, everything else passes; with several inclusions, one match is
  // enough.
  const struct {
    const char* filter;
    std::vector<std::string> files;
  } cases[] = {
      {"\\.txt$", {"readme.txt", "数据/名前.txt"}},
      {"-\\.txt$", {"data/blob.bin", "data/deep/level.json", "notes.md"}},
      {"^data/;-\\.bin$", {"data/deep/level.json"}},
      {"\\.md$;名前", {"notes.md", "数据/名前.txt"}},
  };
  // Names ending in a slash are left out, so just the files chosen by a filter are compared, not
  // the folders around them.
  const auto files = [](const fs::path& root) {
    std::vector<std::string> names;
    for (const auto& [name, content] : Tree(root)) {
      if (name.back() != '/') names.push_back(name);
    }
    return names;
  };
  OVZipUtil::CreateZip(Archive().string(), Source().string(), true, std::nullopt);
  for (const auto& c : cases) {
    // Extraction leaves other files in place, so without this the results of the previous case
    // would be counted too.
    fs::remove_all(Target());
    OVZipUtil::ExtractZip(Archive().string(), Target().string(), c.filter);
    EXPECT_EQ(files(Target()), c.files) << "extract " << c.filter;
    const fs::path packed = dir.Path() / "filtered.zip";
    OVZipUtil::CreateZip(packed.string(), Source().string(), true, c.filter);
    fs::remove_all(Target());
    OVZipUtil::ExtractZip(packed.string(), Target().string(), std::nullopt);
    EXPECT_EQ(files(Target()), c.files) << "create " << c.filter;
  }
  // A malformed expression is reported as invalid_argument, not as OVZipError, so a caller that
  // catches just the latter won't see it.
  EXPECT_THROW(OVZipUtil::ExtractZip(Archive().string(), Target().string(), "(unclosed"),
               std::invalid_argument);
}

TEST_F(ZipTest, ExtractingReplacesFilesAndLeavesOthersInPlace) {
  WriteFile(Source() / "a.txt", "new a");
  WriteFile(Source() / "sub" / "b.txt", "new b");
  OVZipUtil::CreateZip(Archive().string(), Source().string(), true, std::nullopt);
  // The old content is longer than the new, so a file overwritten without being shortened would
  // keep a tail and fail the comparison.
  WriteFile(Target() / "a.txt", "an older and longer a");
  WriteFile(Target() / "keep.txt", "mine");
  OVZipUtil::ExtractZip(Archive().string(), Target().string(), std::nullopt);
  EXPECT_EQ(Tree(Target()),
            (std::map<std::string, std::string>{
                {"a.txt", "new a"}, {"keep.txt", "mine"}, {"sub/", ""}, {"sub/b.txt", "new b"}}));
}

TEST_F(ZipTest, MissingSourcesAndArchivesAreErrorsForTheCaller) {
  EXPECT_THROW(OVZipUtil::ExtractZip((dir.Path() / "none.zip").string(), Target().string(), {}),
               OVZipError);
  EXPECT_THROW(OVZipUtil::CreateZip(Archive().string(), (dir.Path() / "none").string(), true, {}),
               OVZipError);
  // The archive is opened before the target folder is made, so a failed open leaves no empty
  // folder behind.
  EXPECT_FALSE(fs::exists(Target()));
}

// Each hostile archive is refused with an error naming what is wrong, writes nothing outside the
// target, and leaves no partial file anywhere.
TEST_F(ZipTest, HostileArchivesAreRefused) {
  const std::string big = std::string(200000, 'z');
  // `expected` is a part of the error text, so a case passes only if the refusal names the right
  // entry or reason.
  const struct {
    const char* label;
    std::vector<RawEntry> entries;
    std::string expected;
  } cases[] = {
      {"climbs out", {{"ok.txt", "ok"}, {"../evil.txt", "x"}}, "\"../evil.txt\" refused"},
      {"climbs out later", {{"a/../../evil.txt", "x"}}, "\"a/../../evil.txt\" refused"},
      {"backslashes", {{"a\\..\\..\\evil.txt", "x"}}, "refused"},
      {"absolute", {{"/tmp/evil.txt", "x"}}, "\"/tmp/evil.txt\" refused: absolute path"},
      {"drive", {{"C:/evil.txt", "x"}}, "absolute path"},
      {"link", {{"ok.txt", "ok"}, {"link", "/etc/passwd", true}}, "\"link\" refused: links"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from an empty folder, so the tree compared below holds nothing but its own
    // archive.
    fs::remove_all(dir.Path() / "case");
    const fs::path archive = dir.Path() / "case" / "hostile.zip";
    const fs::path target = dir.Path() / "case" / "target";
    fs::create_directories(archive.parent_path());
    WriteRawZip(archive, c.entries);
    try {
      OVZipUtil::ExtractZip(archive.string(), target.string(), std::nullopt);
      ADD_FAILURE() << "extracted";
    } catch (const OVZipError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
    // In two cases a harmless ok.txt comes before the refused entry. Its absence shows that all
    // names are checked before the first write, and even the target folder must not exist.
    EXPECT_EQ(Tree(dir.Path() / "case"),
              (std::map<std::string, std::string>{{"hostile.zip", ReadFile(archive)}}))
        << "nothing is written before every name is checked";
    // From case/target, "../evil.txt" would land in case, which the tree comparison covers. This
    // looks one level higher.
    EXPECT_FALSE(fs::exists(dir.Path() / "evil.txt"));
  }
}

TEST_F(ZipTest, ALinkAlreadyInTheTargetCannotLeadOutside) {
  const fs::path outside = dir.Path() / "outside";
  fs::create_directories(outside);
  fs::create_directories(Target());
  fs::create_directory_symlink(outside, Target() / "out");
  // The entry name has nothing wrong in itself; it leads outside only through the link on disk.
  // Checking names alone is not enough, so the real path has to be examined as well.
  WriteRawZip(Archive(), {{"out/evil.txt", "x"}});
  try {
    OVZipUtil::ExtractZip(Archive().string(), Target().string(), std::nullopt);
    ADD_FAILURE() << "extracted";
  } catch (const OVZipError& e) {
    EXPECT_NE(std::string(e.what()).find("\"out/evil.txt\" refused"), std::string::npos)
        << e.what();
  }
  EXPECT_TRUE(fs::is_empty(outside));
}

TEST_F(ZipTest, ALinkPlantedAtTheTemporaryNameIsNotFollowed) {
  const fs::path outside = dir.Path() / "outside.txt";
  WriteFile(outside, "precious");
  fs::create_directories(Target());
  // Files are first written under a temporary name ending in .ovpart. A link waiting there must be
  // replaced and not written through, or the file it points to would be overwritten. Afterwards
  // neither the link nor the temporary file is left.
  fs::create_symlink(outside, Target() / "a.txt.ovpart");
  WriteRawZip(Archive(), {{"a.txt", "new"}});
  OVZipUtil::ExtractZip(Archive().string(), Target().string(), std::nullopt);
  EXPECT_EQ(ReadFile(outside), "precious");
  EXPECT_EQ(Tree(Target()), (std::map<std::string, std::string>{{"a.txt", "new"}}));
}

TEST_F(ZipTest, DamagedDataStopsWithFilesAlreadyWrittenWhole) {
  WriteRawZip(Archive(), {{"first.txt", "first"}, {"lie.txt", std::string(100000, 'q')}});
  // The entry now declares 1000 bytes but unpacks to 100000, which extraction must notice while
  // reading the data.
  PatchDeclaredSize(Archive(), "lie.txt", 1000);
  try {
    OVZipUtil::ExtractZip(Archive().string(), Target().string(), std::nullopt);
    ADD_FAILURE() << "extracted";
  } catch (const OVZipError& e) {
    EXPECT_NE(std::string(e.what()).find("\"lie.txt\""), std::string::npos) << e.what();
  }
  // first.txt was complete before the error and stays, while nothing of lie.txt is left, not even
  // its temporary file. A failed extraction is therefore not rolled back.
  EXPECT_EQ(Tree(Target()), (std::map<std::string, std::string>{{"first.txt", "first"}}));

  const std::string whole = ReadFile(Archive());
  // Zip keeps its central directory at the end, so half an archive has lost it and can't be
  // opened.
  WriteFile(Archive(), whole.substr(0, whole.size() / 2));
  EXPECT_THROW(OVZipUtil::ExtractZip(Archive().string(), Target().string(), std::nullopt),
               OVZipError);
}

TEST_F(ZipTest, AnArchiveThatWouldFillTheDiskIsRefusedBeforeWriting) {
  WriteRawZip(Archive(), {{"zeros.bin", std::string(8u << 20, '\0')}});
  EXPECT_LT(fs::file_size(Archive()), 64u << 10) << "a real bomb: tiny archive, large content";
  Orvo::OVZipLimits limits;
  // The reserve must stay free after extracting. The content needs 8388608 bytes and as many are
  // reported free, so it would just fit, but not with a further 1048576 kept back.
  limits.reserveBytes = 1u << 20;
  // A fixed answer replaces the real query, so the result doesn't depend on the disk of the test
  // machine.
  limits.freeSpace = [](const fs::path&) { return uint64_t{8u << 20}; };
  try {
    OVZipUtil::ExtractZip(Archive().string(), Target().string(), std::nullopt, nullptr, limits);
    ADD_FAILURE() << "extracted";
  } catch (const OVZipError& e) {
    EXPECT_NE(std::string(e.what()).find("needs 8388608 bytes but only 8388608 are free"),
              std::string::npos)
        << e.what();
  }
  // The target folder exists by the time space is checked, since is_empty would throw on an absent
  // path.
  EXPECT_TRUE(fs::is_empty(Target()));
}

TEST_F(ZipTest, EntryHooksLogEachEntryAndTheResult) {
  WriteFile(Source() / "a.txt", std::string(1000, 'a'));
  WriteFile(Source() / "b.txt", "b");
  engine::ConsoleCapture console;
  Orvo::OVZipCallback zipHooks;
  OVZipUtil::CreateZip(Archive().string(), Source().string(), true, std::nullopt, &zipHooks);
  const auto reader = Orvo::OVZipReader::Open(Archive().string());
  const Orvo::OVZipEntry a = reader.Entry(0);
  const Orvo::OVZipEntry b = reader.Entry(1);
  EXPECT_EQ(a.offset, 0);
  // An offset is where the entry begins in the archive: a.txt starts at 0, and b.txt lies beyond
  // the compressed data of a.txt and its header.
  EXPECT_GT(b.offset, a.compressedSize);
  const std::string finishedTrue = "OnFinished\xEF\xBC\x9A True";
  // When packing, the pre hooks for all entries come first and print no details, as sizes and
  // offsets aren't known yet. The post hooks follow with the finished descriptions.
  EXPECT_EQ(
      console.Messages(),
      (std::vector<std::string>{"OnPreZip ", "OnPreZip ", "OnPostZip " + Orvo::DescribeZipEntry(a),
                                "OnPostZip " + Orvo::DescribeZipEntry(b), finishedTrue}));
  EXPECT_EQ(Orvo::DescribeZipEntry(a),
            "Size1000 Offset0 Namea.txt CompressedSize" + std::to_string(a.compressedSize));

  console.Clear();
  Orvo::OVUnzipCallback unzipHooks;
  // The hook returns true to let the entry be extracted. Calling it directly also prints a line,
  // hence the second Clear.
  EXPECT_TRUE(unzipHooks.OnPreUnzip(a));
  console.Clear();
  OVZipUtil::ExtractZip(Archive().string(), Target().string(), std::nullopt, &unzipHooks);
  const std::string da = Orvo::DescribeZipEntry(a);
  const std::string db = Orvo::DescribeZipEntry(b);
  // When extracting, pre and post alternate entry by entry, and both can describe the entry
  // because the archive already holds its details.
  EXPECT_EQ(console.Messages(),
            (std::vector<std::string>{"OnPreZip " + da, "OnPostZip " + da, "OnPreZip " + db,
                                      "OnPostZip " + db, finishedTrue}));
  console.Clear();
  // On failure the finishing hook still runs, with False, and the exception reaches the caller as
  // well. Code in the hook must not take its call as a sign of success.
  EXPECT_THROW(OVZipUtil::ExtractZip((dir.Path() / "none.zip").string(), Target().string(),
                                     std::nullopt, &unzipHooks),
               OVZipError);
  EXPECT_EQ(console.Messages(), std::vector<std::string>{"OnFinished\xEF\xBC\x9A False"});
}

}  // namespace
