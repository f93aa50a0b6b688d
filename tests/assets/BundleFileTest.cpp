/*
 * Builds bundles in memory with BundleWriter, reads them back through BundleFile, and checks both
 * what is accepted and how each bad file is refused. Sample supplies a small valid image, Put
 * overwrites header or index fields in it, and FixChecksum then renews the stored sum so that a
 * planted fault is reported by the check meant for it. Opening by path is tried on files in a
 * temporary folder made by the test that needs it. The CRC function is pinned to a known value on
 * its own, since a round trip would not notice a sum that is wrong in a consistent way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/BundleError.h"
#include "engine/assets/BundleFile.h"
#include "engine/assets/BundleFormat.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/Crc32.h"
#include "support/TestPlayer.h"

namespace {

using engine::AssetType;
using engine::BundleError;
using engine::BundleFile;
using engine::BundleWriter;
namespace bundle = engine::bundle;
using Bytes = std::vector<uint8_t>;

std::string AsText(std::span<const uint8_t> data) {
  return std::string(reinterpret_cast<const char*>(data.data()), data.size());
}

// Writes the low bytes of value in little-endian order, whatever the host's own order: the value
// 5000 over 4 bytes is stored as 0x88 0x13 0x00 0x00. There is no bounds check, so at + bytes must
// not pass b.size(), and bytes may be at most 8 because a wider shift of a 64-bit value is
// undefined.
void Put(Bytes& b, size_t at, uint64_t value, size_t bytes) {
  for (size_t i = 0; i < bytes; ++i)
    b[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The sum covers what follows the header, so a changed header field does not alter it. The image
// must hold at least kHeaderSize bytes, or subspan has no valid range.
void FixChecksum(Bytes& b) {
  Put(b, bundle::kChecksumOffset, engine::Crc32::Of(std::span(b).subspan(bundle::kHeaderSize)), 4);
}

// Login becomes index entry 0 and Lobby entry 1, and the damage cases address them by these
// positions. Two of those cases read a name offset from its lowest byte alone, so the image must
// stay small enough for name offsets below 256.
Bytes Sample() {
  BundleWriter writer;
  writer.AddText("Login", "return { name = 'Login' }\n");
  writer.AddText("Lobby", "-- lobby\n");
  return writer.Build();
}

TEST(BundleFile, AssetsRoundTripThroughMemoryAndFiles) {
  // The explicit length is needed because the data starts with a NUL; taken as a C string it would
  // be empty.
  const std::string binary("\0\x01\xff\n", 4);
  BundleWriter writer;
  writer.AddText("main", "print('hi')\n");
  writer.AddText("Ünïcode 名前", "text");
  writer.AddText("empty", "");
  // The type is cast from a plain number. The reader must list the asset and return 77 and the
  // exact bytes through Find and Data, without going through Text.
  writer.Add("future kind", static_cast<AssetType>(77), binary);
  const Bytes bytes = writer.Build();
  EXPECT_EQ(bytes, writer.Build()) << "the same assets give the same bytes";

  orvo::test::TempDir dir;
  const auto path = dir.Write("x.txt.ov", AsText(bytes));
  // Both sources run through the same expectations, so reading from memory and reading from disk
  // cannot drift apart. The temporaries in the list live until the loop ends.
  for (const BundleFile& file :
       {BundleFile::FromBytes(bytes, "memory"), BundleFile::Open(path.string())}) {
    EXPECT_EQ(file.Version(), 1);
    ASSERT_EQ(file.Entries().size(), 4u);
    EXPECT_EQ(file.Entries()[1].name, "Ünïcode 名前");
    EXPECT_EQ(file.Text("main"), "print('hi')\n");
    EXPECT_EQ(file.Text("empty"), "");
    const BundleFile::Entry* future = file.Find("future kind");
    // An ASSERT, because the next lines dereference the pointer.
    ASSERT_NE(future, nullptr);
    EXPECT_EQ(future->type, 77u);
    EXPECT_EQ(AsText(file.Data(*future)), binary);
    EXPECT_EQ(file.Find("absent"), nullptr);
  }
  EXPECT_EQ(BundleFile::Open(path.string()).Name(), path.string());
}

TEST(BundleFile, AnEmptyBundleIsValid) {
  EXPECT_TRUE(BundleFile::FromBytes(BundleWriter().Build(), "e").Entries().empty());
}

TEST(BundleFile, TextOfAMissingOrOtherAssetNamesTheFile) {
  BundleWriter writer;
  writer.Add("raw", static_cast<AssetType>(9), "x");
  const BundleFile file = BundleFile::FromBytes(writer.Build(), "game/a.ov");
  // "raw" exists with type 9 and "none" does not exist at all; Text must answer both with the same
  // message.
  for (const char* name : {"raw", "none"}) {
    try {
      (void)file.Text(name);
      FAIL() << name;
    } catch (const BundleError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("bundle game/a.ov: holds no text asset named \"") + name + "\"");
    }
  }
}

TEST(BundleWriter, RefusesNamesABundleCannotHold) {
  BundleWriter writer;
  writer.AddText("a", "");
  // Duplicates are judged by name alone: the differing content does not make the second "a"
  // acceptable.
  EXPECT_THROW(writer.AddText("a", "again"), std::invalid_argument);
  EXPECT_THROW(writer.AddText("", ""), std::invalid_argument);
  // The limit is tested from both sides: kMaxNameSize + 1 characters are refused, and the last
  // line of this test accepts exactly kMaxNameSize.
  EXPECT_THROW(writer.AddText(std::string(bundle::kMaxNameSize + 1, 'n'), ""),
               std::invalid_argument);
  // Length 3 is passed so that the NUL and the "b" after it are part of the name.
  EXPECT_THROW(writer.AddText(std::string("a\0b", 3), ""), std::invalid_argument);
  EXPECT_NO_THROW(writer.AddText(std::string(bundle::kMaxNameSize, 'n'), ""));
}

// Damaged and hostile files: each is refused with a message naming the file and the fault.
TEST(BundleFile, DamagedFilesAreClearErrors) {
  // Entries follow the header directly, kEntrySize apart. Within an entry the cases use the type
  // at 0, the name size at 4, the name offset at 8, the data offset at 16 and the data size at 24;
  // the first two are 4 bytes wide, the others 8.
  const size_t entry0 = bundle::kHeaderSize, entry1 = entry0 + bundle::kEntrySize;
  const struct {
    const char* name;
    std::function<void(Bytes&)> damage;
    const char* message;
  } cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "too short to be a bundle (0 bytes)"},
      {"header cut", [](Bytes& b) { b.resize(20); }, "too short"},
      {"another format", [](Bytes& b) { b[1] = 'Z'; }, "not a bundle file"},
      {"newer version", [](Bytes& b) { Put(b, bundle::kVersionOffset, 2, 2); },
       "format version 2 is not supported (this build reads version 1)"},
      {"flags", [](Bytes& b) { Put(b, bundle::kFlagsOffset, 1, 2); }, "reserved fields"},
      {"reserved", [](Bytes& b) { Put(b, bundle::kReservedOffset, 1, 4); }, "reserved fields"},
      {"truncated", [](Bytes& b) { b.pop_back(); }, "truncated or extended"},
      {"extended", [](Bytes& b) { b.push_back(0); }, "truncated or extended"},
      {"huge count", [](Bytes& b) { Put(b, bundle::kCountOffset, 0xFFFFFFFF, 4); },
       "4294967295 assets do not fit"},
      {"no type", [&](Bytes& b) { Put(b, entry0, 0, 4); }, "asset 0 has no type"},
      {"empty name", [&](Bytes& b) { Put(b, entry0 + 4, 0, 4); }, "name of asset 0 lies outside"},
      {"long name", [&](Bytes& b) { Put(b, entry0 + 4, 5000, 4); }, "name of asset 0 lies outside"},
      {"name past end", [&](Bytes& b) { Put(b, entry0 + 8, b.size(), 8); },
       "name of asset 0 lies outside"},
      {"name in index", [&](Bytes& b) { Put(b, entry0 + 8, 0, 8); },
       "name of asset 0 lies outside"},
      {"data past end", [&](Bytes& b) { Put(b, entry1 + 24, 1ull << 62, 8); },
       "data of asset 1 lies outside"},
      {"offset overflow",
       [&](Bytes& b) {
         // The offset is 2^64 - 1, and adding the size 2 wraps round to 1. A range check that
         // simply added the two would place the end inside the file.
         Put(b, entry1 + 16, ~0ull, 8);
         Put(b, entry1 + 24, 2, 8);
       },
       "data of asset 1 lies outside"},
      {"nul in name", [&](Bytes& b) { b[b[entry0 + 8]] = 0; }, "holds a NUL byte"},
      {"same names", [&](Bytes& b) { Put(b, entry1 + 8, b[entry0 + 8], 8); },
       "two assets are named"},
      {"flipped byte", [](Bytes& b) { b.back() ^= 1; }, "checksum does not match"},
  };
  for (const auto& c : cases) {
    // A fresh image for each case keeps one fault from hiding behind another.
    Bytes bytes = Sample();
    c.damage(bytes);
    // Structure is checked before the checksum, so these faults are found as what they are.
    if (std::string(c.name) != "flipped byte" && bytes.size() >= bundle::kHeaderSize)
      FixChecksum(bytes);
    try {
      BundleFile::FromBytes(bytes, "lua_game.txt.ov");
      // ADD_FAILURE does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const BundleError& e) {
      const std::string message = e.what();
      EXPECT_TRUE(message.starts_with("bundle lua_game.txt.ov: ")) << message;
      EXPECT_NE(message.find(c.message), std::string::npos) << c.name << ": " << message;
    }
  }
}

TEST(BundleFile, OpenNamesTheFileItCannotRead) {
  orvo::test::TempDir dir;
  const std::string missing = (dir.Path() / "missing.ov").string();
  // The fields are std::string because the paths are built at run time; const char* would point
  // into temporaries that are gone before the loop.
  const struct {
    std::string path, message;
  } cases[] = {
      {missing, "bundle " + missing + ": cannot open: No such file or directory"},
      {dir.Str(), "bundle " + dir.Str() + ": not a regular file"},
      {dir.Write("short.ov", "abc").string(), "too short to be a bundle (3 bytes)"},
  };
  for (const auto& c : cases) {
    try {
      BundleFile::Open(c.path);
      ADD_FAILURE() << c.path;
    } catch (const BundleError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The path is also available on its own, so a caller need not cut it out of the message.
      EXPECT_EQ(e.File(), c.path);
    }
  }
}

TEST(BundleFile, OpenIfPresentIsNothingWhereNoFileIsAndAnErrorForABadOne) {
  orvo::test::TempDir dir;
  // A missing file, a missing parent folder and a folder in the file's place all give an empty
  // result; a file that exists but cannot be parsed throws, as the last line checks.
  EXPECT_FALSE(BundleFile::OpenIfPresent((dir.Path() / "missing.ov").string()));
  EXPECT_FALSE(BundleFile::OpenIfPresent((dir.Path() / "missing/deeper.ov").string()));
  EXPECT_FALSE(BundleFile::OpenIfPresent(dir.Str())) << "a folder of that name is no file";
  const auto good = dir.Write("good.ov", AsText(Sample()));
  ASSERT_TRUE(BundleFile::OpenIfPresent(good.string()));
  EXPECT_EQ(BundleFile::OpenIfPresent(good.string())->Text("Lobby"), "-- lobby\n");
  EXPECT_THROW(BundleFile::OpenIfPresent(dir.Write("short.ov", "abc").string()), BundleError);
}

TEST(BundleFile, LargeFilesAreReadOnlyOnceTheirHeaderIsABundles) {
  // Beyond the size read in one go: a valid bundle still opens, another kind of file is refused
  // by its header.
  orvo::test::TempDir dir;
  // 3 << 20 is 3,145,728 bytes. Both files carry that much content, so size alone cannot explain
  // why one opens and the other does not.
  const std::string big(3 << 20, 'x');
  BundleWriter writer;
  writer.AddText("big", big);
  const auto bundlePath = dir.Write("big.ov", AsText(writer.Build()));
  EXPECT_EQ(BundleFile::Open(bundlePath.string()).Text("big"), big);
  const auto other = dir.Write("other.ov", std::string(3 << 20, '\0'));
  try {
    BundleFile::Open(other.string());
    ADD_FAILURE() << "a file of zeros opened";
  } catch (const BundleError& e) {
    EXPECT_NE(std::string(e.what()).find("no bundle signature"), std::string::npos) << e.what();
  }
}

// 0xCBF43926 is the usual published check value of CRC-32 for the nine ASCII digits.
TEST(Crc32, MatchesTheReferenceValue) {
  const std::string check = "123456789";
  EXPECT_EQ(engine::Crc32::Of({reinterpret_cast<const uint8_t*>(check.data()), check.size()}),
            0xCBF43926u);
}

}  // namespace
