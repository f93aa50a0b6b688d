/*
 * Checks a key-value store kept in a SQLite file by saving through it, reopening the file and
 * comparing what comes back. The fixture's stores share one path and one list of reported lines,
 * so a test can let one store go, alter the file with raw SQL or raw bytes, and see what the next
 * store makes of it. Most checks therefore look at two things together: the value read and whether
 * a line was reported. The list grows across all stores of a test, so loops clear it before each
 * round.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/store/KeyValueStore.h"
#include "engine/store/StoreError.h"
#include "support/TestPlayer.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::StoreError;

// Reads in binary so that two results can be compared byte for byte. A file that cannot be opened
// gives an empty string.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Runs SQL on the file through a connection of its own, as another program would.
void RawExec(const std::string& path, const std::string& sql) {
  // A failed ASSERT returns from this helper only: the test is marked as failed but carries on
  // after the call.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and no
// reports.
class KeyValueStoreTest : public ::testing::Test {
 protected:
  std::string Path() const { return (dir.Path() / "settings.db").string(); }
  // Each call makes another store on the same file. In a statement such as Store().SetInt("k", 1)
  // the store lives only until the semicolon. The callback holds this, so a store must not outlive
  // the fixture.
  KeyValueStore Store() {
    return KeyValueStore(Path(), [this](const std::string& line) { reports.push_back(line); });
  }
  orvo::test::TempDir dir;
  std::vector<std::string> reports;
};

TEST_F(KeyValueStoreTest, ValuesOfEachKindSurviveReopening) {
  // The quote would end a string literal if keys or values were pasted into SQL. The explicit
  // length 4 below keeps the zero byte inside the binary string, which would otherwise stop at
  // "a".
  const std::string hostile = "'); DROP TABLE store_values; --";
  const std::string binary("a\0b\xff", 4);
  const std::string big(1 << 20, 'x');
  {
    KeyValueStore store = Store();
    store.SetString("name", "Zoë");
    store.SetString(hostile, hostile);
    store.SetString(binary, binary);
    store.SetString("big", big);
    store.SetString("empty", "");
    store.SetInt("min", std::numeric_limits<int32_t>::min());
    store.SetInt("max", std::numeric_limits<int32_t>::max());
    store.SetFloat("tenth", 0.1f);
    store.SetFloat("negzero", -0.0f);
    store.SetFloat("huge", std::numeric_limits<float>::max());
    store.SetFloat("inf", std::numeric_limits<float>::infinity());
    store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
    // SQLite turns a NaN bound as a real number into NULL, so a plain bind would lose this one.
    store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  }
  // The first store's scope has ended, so these values must come from the file and not from its
  // memory.
  KeyValueStore store = Store();
  EXPECT_EQ(store.GetString("name"), "Zoë");
  EXPECT_EQ(store.GetString(hostile), hostile);
  EXPECT_EQ(store.GetString(binary), binary);
  EXPECT_EQ(store.GetString("big"), big);
  EXPECT_EQ(store.GetString("empty"), "");
  EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(store.GetInt("max"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(store.GetFloat("tenth"), 0.1f);
  // -0.0f == 0.0f is true and NaN equals nothing, not even itself, so these two need signbit and
  // isnan. An absent value makes value() throw, which fails the test too.
  EXPECT_TRUE(std::signbit(store.GetFloat("negzero").value()));
  EXPECT_EQ(store.GetFloat("huge"), std::numeric_limits<float>::max());
  EXPECT_EQ(store.GetFloat("inf"), std::numeric_limits<float>::infinity());
  EXPECT_EQ(store.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
  EXPECT_TRUE(std::isnan(store.GetFloat("nan").value()));
  EXPECT_TRUE(reports.empty());
}

TEST_F(KeyValueStoreTest, AKeyOfAnotherKindReadsAsNothing) {
  KeyValueStore store = Store();
  // All three could be converted into one another without loss, so an empty result shows that the
  // kind is compared and no conversion is tried.
  store.SetString("s", "5");
  store.SetInt("i", 5);
  store.SetFloat("f", 5.0f);
  EXPECT_EQ(store.GetInt("s"), std::nullopt);
  EXPECT_EQ(store.GetFloat("s"), std::nullopt);
  EXPECT_EQ(store.GetString("i"), std::nullopt);
  EXPECT_EQ(store.GetFloat("i"), std::nullopt);
  EXPECT_EQ(store.GetString("f"), std::nullopt);
  EXPECT_EQ(store.GetInt("f"), std::nullopt);
  EXPECT_EQ(store.GetInt("never"), std::nullopt);
  store.SetInt("s", 7);  // saving another kind replaces the value and its kind
  EXPECT_EQ(store.GetInt("s"), 7);
  EXPECT_EQ(store.GetString("s"), std::nullopt);
  EXPECT_TRUE(store.HasKey("f"));
  store.DeleteKey("f");
  EXPECT_FALSE(store.HasKey("f"));
  store.DeleteAll();
  EXPECT_FALSE(store.HasKey("i"));
}

TEST_F(KeyValueStoreTest, EverySaveIsCommittedAtOnce) {
  KeyValueStore store = Store();
  store.SetInt("coins", 12);
  // Another connection sees the value while this store is still open.
  sqlite3* db = nullptr;
  // SQLite hides uncommitted changes from other connections, so finding 12 here proves the commit.
  ASSERT_EQ(sqlite3_open_v2(Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM store_values WHERE key = 'coins'", -1, &stmt,
                               nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 12);
  // The statement goes first: sqlite3_close refuses to close a connection that still has one.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

TEST_F(KeyValueStoreTest, ValuesEditedOutsideToAnotherTypeReadAsNothing) {
  Store().SetInt("i", 1);
  // Kind 2 is the integer kind, but 9999999999 is above the int32_t maximum of 2147483647: it must
  // read as nothing, not wrapped or clamped.
  RawExec(Path(),
          "UPDATE store_values SET value = 'text' WHERE key = 'i';"
          "INSERT INTO store_values VALUES ('wide', 2, 9999999999)");
  KeyValueStore store = Store();
  EXPECT_EQ(store.GetInt("i"), std::nullopt);
  EXPECT_EQ(store.GetInt("wide"), std::nullopt);
}

// Damaged files of several sorts: each is kept aside and an empty store starts.
TEST_F(KeyValueStoreTest, ADamagedFileIsKeptAsideAndAnEmptyStoreStarted) {
  const auto truncatedDatabase = [this] {
    {
      // 400 values of 200 bytes make at least 80000 bytes, so halving the file cuts off pages in
      // use but leaves the SQLite header at its start. The inner scope ends the store before the
      // cut.
      KeyValueStore store = Store();
      for (int i = 0; i < 400; ++i)
        store.SetString("k" + std::to_string(i), std::string(200, 'v'));
    }
    fs::resize_file(Path(), fs::file_size(Path()) / 2);
  };
  // A sound SQLite file whose table has the right name but other columns.
  const auto foreignTable = [this] { RawExec(Path(), "CREATE TABLE store_values (a, b)"); };
  const auto garbage = [this] { dir.Write("settings.db", std::string(5000, '\x5a')); };
  const struct {
    const char* name;
    std::function<void()> damage;
  } cases[] = {{"garbage", garbage}, {"truncated", truncatedDatabase}, {"foreign", foreignTable}};

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Also removes the last case's .damaged file; with that name taken, the next one would be kept
    // under a numbered name.
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      fs::remove(entry.path());
    reports.clear();
    c.damage();
    // Taken before the store is made, since the store moves the file away.
    const std::string before = Slurp(Path());
    KeyValueStore store = Store();
    EXPECT_EQ(store.GetInt("k1"), std::nullopt);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("settings store " + Path() + " is damaged"), std::string::npos);
    EXPECT_NE(reports[0].find("kept it as " + Path() + ".damaged and started an empty store"),
              std::string::npos)
        << reports[0];
    EXPECT_EQ(Slurp(Path() + ".damaged"), before) << "nothing of the damaged file is lost";
    // The replacement must be usable: a second store on the same path finds the new value.
    store.SetInt("fresh", 1);
    EXPECT_EQ(Store().GetInt("fresh"), 1);
  }
}

// The store never leaves an empty file, so one is damage: kept aside with one line, not
// opened as an empty store that silently lost every key.
TEST_F(KeyValueStoreTest, AnEmptyFileIsDamageKeptAsideWithOneLine) {
  Store().SetInt("k", 1);
  fs::resize_file(Path(), 0);
  KeyValueStore store = Store();
  EXPECT_EQ(store.GetInt("k"), std::nullopt);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("is damaged (the file is empty); kept it as " + Path() + ".damaged"),
            std::string::npos)
      << reports[0];
  EXPECT_TRUE(fs::exists(Path() + ".damaged"));
}

// Every single damaged byte of a settings file either leaves a key's value as saved or makes
// it read as nothing with a line saying so: never a changed or vanished value without a word.
TEST_F(KeyValueStoreTest, ASingleDamagedByteNeverChangesOrDropsAKeySilently) {
  const std::vector<std::string> keys = {"name", "level", "volume", "coins", "title"};
  {
    KeyValueStore store = Store();
    store.SetString("name", "hero of the north");
    store.SetInt("level", 12);
    store.SetFloat("volume", 0.75f);
    store.SetInt("coins", 123456);
    store.SetString("title", "knight");
  }
  const std::string original = Slurp(Path());
  int silent = 0;
  std::string first;
  // A zero byte is tried only within the first 100 bytes, SQLite's file header, or the first 16 of
  // a 4096-byte page. A zero at 4100 is 4 bytes into its page and is tried; one at 5000 is 904
  // bytes in and is skipped.
  for (size_t at = 0; at < original.size(); ++at) {
    // Free space is zeros that nothing reads: the bytes in use, and every page's header.
    if (original[at] == 0 && at % 4096 >= 16 && at >= 100) continue;
    for (const auto& entry : fs::directory_iterator(dir.Path()))
      fs::remove(entry.path());
    std::string damaged = original;
    // XOR with a nonzero mask changes every byte value, so no round runs on an undamaged file.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x24);
    dir.Write("settings.db", damaged);
    reports.clear();
    KeyValueStore store = Store();
    bool changed = false;
    try {
      // An absent value compares unequal to the expected one, so lost and altered keys both count
      // as changed. Reading stops at the first mismatch, so its report must have arrived by then.
      changed = store.GetString("name") != "hero of the north" || store.GetInt("level") != 12 ||
                store.GetFloat("volume") != 0.75f || store.GetInt("coins") != 123456 ||
                store.GetString("title") != "knight";
    } catch (const StoreError&) {
      continue;  // reported to the caller
    }
    // Only the first offset is kept, enough to find the failing byte again.
    if (changed && reports.empty()) {
      ++silent;
      if (first.empty()) first = "byte " + std::to_string(at);
    }
  }
  EXPECT_EQ(silent, 0) << "first at " << first;
}

// A file written before rows had checksums is read as it is, and gets them in place.
TEST_F(KeyValueStoreTest, AFileFromBeforeRowChecksumsIsReadAndMigratedInPlace) {
  // The kinds are 1 for strings, 2 for integers and 3 for floats, as the reads below show.
  RawExec(Path(),
          "CREATE TABLE store_values (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, "
          "value) WITHOUT ROWID;"
          "INSERT INTO store_values VALUES ('name', 1, 'old'), ('level', 2, 7), ('vol', 3, 0.5)");
  {
    KeyValueStore store = Store();
    EXPECT_EQ(store.GetString("name"), "old");
    EXPECT_EQ(store.GetInt("level"), 7);
    EXPECT_EQ(store.GetFloat("vol"), 0.5f);
  }
  EXPECT_TRUE(reports.empty());
  // Migrated: a value changed behind the store's back is now seen.
  RawExec(Path(), "UPDATE store_values SET value = 8 WHERE key = 'level'");
  // The raw update changed 7 to 8 without the store's knowledge. Only that row is lost: name still
  // reads, and the two reads give a single report.
  KeyValueStore store = Store();
  EXPECT_EQ(store.GetInt("level"), std::nullopt);
  EXPECT_EQ(store.GetString("name"), "old");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("the value of key 'level' is damaged; it reads as the default"),
            std::string::npos)
      << reports[0];
  store.SetInt("level", 9);  // saving again mends the row
  EXPECT_EQ(Store().GetInt("level"), 9);
}

TEST_F(KeyValueStoreTest, ASecondDamagedFileDoesNotReplaceTheFirst) {
  // The file is not a database, and the read that follows makes the store set it aside; the value
  // itself does not matter.
  dir.Write("settings.db", "first damage, long enough to be read as a header.........");
  Store().GetInt("x");
  dir.Write("settings.db", "second damage, long enough to be read as a header........");
  Store().GetInt("x");
  EXPECT_TRUE(Slurp(Path() + ".damaged").starts_with("first"));
  EXPECT_TRUE(Slurp(Path() + ".damaged-2").starts_with("second"));
}

TEST_F(KeyValueStoreTest, AStoreThatCannotBeReachedIsAnErrorAndMovesNothing) {
  // A plain file stands where a folder is needed, so nothing below it can be opened or created.
  dir.Write("blocker", "a file where the store's folder should be");
  KeyValueStore store((dir.Path() / "blocker" / "settings.db").string());
  try {
    store.SetInt("x", 1);
    FAIL() << "expected a StoreError";
  } catch (const StoreError& e) {
    // Not being able to reach a file is kept apart from damage, because damage leads to moving the
    // file aside.
    EXPECT_FALSE(e.Damaged());
    EXPECT_NE(std::string(e.what()).find("blocker"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Slurp(dir.Path() / "blocker"), "a file where the store's folder should be");
}

// A full disk, made real with the file-size limit: the failed save is rolled back and every
// earlier committed value stays.
TEST_F(KeyValueStoreTest, AFailedSaveKeepsEveryEarlierValue) {
  KeyValueStore store = Store();
  store.SetInt("a", 1);
  store.SetString("b", "two");
  // With the limit at the file's present size, any write that would make it grow fails.
  const auto limit = static_cast<rlim_t>(fs::file_size(Path()));
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // SIGXFSZ ends the process by default. When it is ignored, the write returns an error that the
  // store can handle.
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit tight = saved;
  // Only the soft limit is lowered; the hard one stays, so the old value can be set again without
  // privileges.
  tight.rlim_cur = limit;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
  bool failed = false;
  try {
    store.SetString("b", std::string(256 * 1024, 'z'));
  } catch (const StoreError&) {
    failed = true;
  }
  // The limit and the signal handling belong to the whole process, so both are put back before the
  // checks and the later saves.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(failed);
  EXPECT_EQ(store.GetInt("a"), 1);
  EXPECT_EQ(store.GetString("b"), "two");
  store.SetInt("c", 3);  // the store goes on working once there is room
  // A second store shows that the file itself, not just the first store's view, holds the old "b"
  // and the new "c".
  KeyValueStore reopened = Store();
  EXPECT_EQ(reopened.GetString("b"), "two");
  EXPECT_EQ(reopened.GetInt("c"), 3);
}

}  // namespace
