#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <vector>

#include "engine/store/SqliteDatabase.h"
#include "engine/store/SqliteStatement.h"
#include "engine/store/StoreError.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS store_values ("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";
// A checksum per row, in a table of its own so that the values table keeps the shape earlier
// files have (and their readers expect). A file without it is from before: its rows are summed
// once, when it is first opened.
constexpr const char* kSumsSchema =
    "CREATE TABLE store_sums (key TEXT PRIMARY KEY NOT NULL, sum INTEGER NOT NULL) WITHOUT ROWID";

// The companion files SQLite keeps beside a database.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

// FNV-1a over the key, the kind and the stored value with its storage class: a damaged byte in
// any of them changes the sum.
class RowSum {
 public:
  RowSum& Add(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
      hash_ = (hash_ ^ bytes[i]) * 0x100000001b3ull;
    return *this;
  }
  RowSum& Add(std::string_view text) {
    const uint64_t size = text.size();
    return Add(&size, sizeof size).Add(text.data(), text.size());
  }
  RowSum& Add(int64_t v) { return Add(&v, sizeof v); }
  int64_t Value() const { return static_cast<int64_t>(hash_); }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ull;
};

// The sum of a row as read by `s` (kind at `column`, value at `column` + 1).
int64_t SumOfRow(std::string_view key, SqliteStatement& s, int column) {
  RowSum sum;
  sum.Add(key).Add(s.ColumnInt(column));
  const int type = s.ColumnType(column + 1);
  sum.Add(int64_t{type});
  if (type == SQLITE_INTEGER) {
    sum.Add(s.ColumnInt(column + 1));
  } else if (type == SQLITE_FLOAT) {
    const double d = s.ColumnDouble(column + 1);
    sum.Add(&d, sizeof d);
  } else if (type != SQLITE_NULL) {
    sum.Add(s.ColumnText(column + 1));
  }
  return sum.Value();
}

}  // namespace

struct KeyValueStore::Connection {
  explicit Connection(const std::string& path) : db(path) {
    // The full check (a settings file is a few pages): the quick one does not see keys out of
    // order, which is how a damaged key shows.
    SqliteStatement check(db.Handle(), "PRAGMA integrity_check");
    if (!check.Step() || check.ColumnText(0) != "ok") {
      throw StoreError("the integrity check of " + path + " failed", SQLITE_CORRUPT, true);
    }
    db.Exec("PRAGMA synchronous = FULL");
    db.Exec(kSchema);
    try {
      select = std::make_unique<SqliteStatement>(
          db.Handle(), "SELECT kind, value FROM store_values WHERE key = ?1");
    } catch (const StoreError& e) {
      // A database whose table has another shape is not ours to use.
      throw StoreError(e.what(), e.Code(), true);
    }
    upsert = std::make_unique<SqliteStatement>(
        db.Handle(),
        "INSERT INTO store_values (key, kind, value) VALUES (?1, ?2, ?3) "
        "ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
    remove =
        std::make_unique<SqliteStatement>(db.Handle(), "DELETE FROM store_values WHERE key = ?1");
    removeAll = std::make_unique<SqliteStatement>(db.Handle(), "DELETE FROM store_values");
    begin = std::make_unique<SqliteStatement>(db.Handle(), "BEGIN IMMEDIATE");
    commit = std::make_unique<SqliteStatement>(db.Handle(), "COMMIT");
    if (!HasSums()) AddSums();
    selectSum =
        std::make_unique<SqliteStatement>(db.Handle(), "SELECT sum FROM store_sums WHERE key = ?1");
    upsertSum =
        std::make_unique<SqliteStatement>(db.Handle(),
                                          "INSERT INTO store_sums (key, sum) VALUES (?1, ?2) "
                                          "ON CONFLICT (key) DO UPDATE SET sum = excluded.sum");
    removeSum =
        std::make_unique<SqliteStatement>(db.Handle(), "DELETE FROM store_sums WHERE key = ?1");
    removeAllSums = std::make_unique<SqliteStatement>(db.Handle(), "DELETE FROM store_sums");
  }

  bool HasSums() {
    SqliteStatement find(
        db.Handle(), "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'store_sums'");
    return find.Step();
  }

  // Migrates a file written before rows had sums, in place and in one transaction.
  void AddSums() {
    begin->Run();
    try {
      db.Exec(kSumsSchema);
      SqliteStatement all(db.Handle(), "SELECT key, kind, value FROM store_values");
      SqliteStatement insert(db.Handle(), "INSERT INTO store_sums (key, sum) VALUES (?1, ?2)");
      while (all.Step()) {
        const std::string key = all.ColumnText(0);
        insert.Bind(1, key).Bind(2, SumOfRow(key, all, 1));
        insert.Run();
      }
      commit->Run();
    } catch (...) {
      if (db.InTransaction()) sqlite3_exec(db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  }

  // Keys whose row does not match its sum, or that have only one of the two.
  std::vector<std::string> DamagedKeys() {
    std::vector<std::string> out;
    SqliteStatement rows(db.Handle(),
                         "SELECT v.key, v.kind, v.value, s.sum FROM store_values v "
                         "LEFT JOIN store_sums s ON s.key = v.key");
    while (rows.Step()) {
      const std::string key = rows.ColumnText(0);
      if (rows.ColumnType(3) != SQLITE_INTEGER || rows.ColumnInt(3) != SumOfRow(key, rows, 1)) {
        out.push_back(key);
      }
    }
    SqliteStatement lost(db.Handle(),
                         "SELECT key FROM store_sums WHERE key NOT IN (SELECT key FROM "
                         "store_values)");
    while (lost.Step())
      out.push_back(lost.ColumnText(0));
    return out;
  }

  SqliteDatabase db;
  std::unique_ptr<SqliteStatement> select, upsert, remove, removeAll, begin, commit;
  std::unique_ptr<SqliteStatement> selectSum, upsertSum, removeSum, removeAllSums;
};

KeyValueStore::KeyValueStore(std::string path, Reporter report)
    : path_(std::move(path)), report_(std::move(report)) {}

KeyValueStore::~KeyValueStore() = default;

std::unique_ptr<KeyValueStore::Connection> KeyValueStore::Connect() {
  const fs::path parent = fs::path(path_).parent_path();
  std::error_code ec;
  if (!parent.empty()) fs::create_directories(parent, ec);
  if (ec) {
    throw StoreError("cannot create the folder of " + path_ + ": " + ec.message(), SQLITE_CANTOPEN,
                     false);
  }
  return std::make_unique<Connection>(path_);
}

KeyValueStore::Connection& KeyValueStore::Open() {
  if (connection_) return *connection_;
  try {
    // The store never leaves an empty file (creating it writes the schema): an empty one has
    // lost everything it held.
    std::error_code ec;
    if (fs::is_regular_file(path_, ec) && fs::file_size(path_, ec) == 0 && !ec) {
      throw StoreError("the file is empty", SQLITE_NOTADB, true);
    }
    connection_ = Connect();
    for (const std::string& key : connection_->DamagedKeys())
      ReportDamagedRow(key);
  } catch (const StoreError& e) {
    if (!e.Damaged()) throw;
    const std::string aside = KeepAside();
    connection_ = Connect();
    if (report_) {
      report_("settings store " + path_ + " is damaged (" + e.what() + "); kept it as " + aside +
              " and started an empty store");
    }
  }
  return *connection_;
}

std::string KeyValueStore::KeepAside() {
  std::string aside = path_ + ".damaged";
  std::error_code ec;
  for (int n = 2; fs::exists(aside, ec); ++n)
    aside = path_ + ".damaged-" + std::to_string(n);
  fs::rename(path_, aside, ec);
  if (ec) {
    throw StoreError(
        "settings store " + path_ + " is damaged and cannot be moved aside: " + ec.message(),
        SQLITE_CANTOPEN, false);
  }
  // A journal left behind would be played into the new, empty store.
  for (const char* companion : kCompanions) {
    const std::string file = path_ + companion;
    if (fs::exists(file, ec)) fs::rename(file, aside + companion, ec);
  }
  return aside;
}

void KeyValueStore::Write(const std::function<void(Connection&)>& change) {
  std::lock_guard lock(mutex_);
  Connection& c = Open();
  c.begin->Run();
  try {
    change(c);
    c.commit->Run();
  } catch (...) {
    // SQLite may already have rolled back on its own (a full disk does that).
    if (c.db.InTransaction()) sqlite3_exec(c.db.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

void KeyValueStore::ReportDamagedRow(std::string_view key) {
  if (!damagedKeys_.emplace(key).second || !report_) return;
  report_("settings store " + path_ + ": the value of key '" + std::string(key) +
          "' is damaged; it reads as the default");
}

// The sum of the row just written, read back as the store will read it.
void KeyValueStore::StoreSum(Connection& c, std::string_view key) {
  SqliteStatement& select = *c.select;
  select.Bind(1, key);
  try {
    if (select.Step()) {
      c.upsertSum->Bind(1, key).Bind(2, SumOfRow(key, select, 0));
    }
  } catch (...) {
    select.Reset();
    throw;
  }
  select.Reset();
  c.upsertSum->Run();
  damagedKeys_.erase(std::string(key));
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Write([&](Connection& c) {
    c.upsert->Bind(1, key).Bind(2, static_cast<int64_t>(Kind::String)).Bind(3, value);
    c.upsert->Run();
    StoreSum(c, key);
  });
}

void KeyValueStore::SetInt(std::string_view key, int32_t value) {
  Write([&](Connection& c) {
    c.upsert->Bind(1, key).Bind(2, static_cast<int64_t>(Kind::Int)).Bind(3, int64_t{value});
    c.upsert->Run();
    StoreSum(c, key);
  });
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
  Write([&](Connection& c) {
    c.upsert->Bind(1, key)
        .Bind(2, static_cast<int64_t>(Kind::Float))
        .Bind(3, static_cast<double>(value));
    c.upsert->Run();
    StoreSum(c, key);
  });
}

std::optional<int64_t> KeyValueStore::StoredSum(Connection& c, std::string_view key) {
  SqliteStatement& select = *c.selectSum;
  select.Bind(1, key);
  std::optional<int64_t> sum;
  try {
    if (select.Step() && select.ColumnType(0) == SQLITE_INTEGER) sum = select.ColumnInt(0);
  } catch (...) {
    select.Reset();
    throw;
  }
  select.Reset();
  return sum;
}

template <class T, class Read>
std::optional<T> KeyValueStore::Get(std::string_view key, Kind kind, Read read) {
  std::lock_guard lock(mutex_);
  Connection& c = Open();
  const std::optional<int64_t> stored = StoredSum(c, key);
  SqliteStatement& select = *c.select;
  select.Bind(1, key);
  std::optional<T> out;
  bool damaged = false;
  try {
    if (select.Step()) {
      damaged = stored != SumOfRow(key, select, 0);
      if (!damaged && select.ColumnInt(0) == static_cast<int64_t>(kind)) out = read(select);
    } else {
      damaged = stored.has_value();  // a sum without its row: the row was lost
    }
  } catch (...) {
    select.Reset();
    throw;
  }
  select.Reset();
  if (damaged) {
    ReportDamagedRow(key);
    return std::nullopt;
  }
  return out;
}

std::optional<std::string> KeyValueStore::GetString(std::string_view key) {
  return Get<std::string>(key, Kind::String, [](SqliteStatement& s) -> std::optional<std::string> {
    if (s.ColumnType(1) != SQLITE_TEXT) return std::nullopt;
    return s.ColumnText(1);
  });
}

std::optional<int32_t> KeyValueStore::GetInt(std::string_view key) {
  return Get<int32_t>(key, Kind::Int, [](SqliteStatement& s) -> std::optional<int32_t> {
    const int64_t value = s.ColumnInt(1);
    // A value edited outside the store to another type or range is not an int of ours.
    if (s.ColumnType(1) != SQLITE_INTEGER || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<int32_t>(value);
  });
}

std::optional<float> KeyValueStore::GetFloat(std::string_view key) {
  return Get<float>(key, Kind::Float, [](SqliteStatement& s) -> std::optional<float> {
    // SQLite binds a NaN as NULL, so a float row holding NULL was saved as NaN.
    if (s.ColumnType(1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    if (s.ColumnType(1) != SQLITE_FLOAT) return std::nullopt;
    return static_cast<float>(s.ColumnDouble(1));
  });
}

bool KeyValueStore::HasKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  SqliteStatement& select = *Open().select;
  select.Bind(1, key);
  bool found = false;
  try {
    found = select.Step();
  } catch (...) {
    select.Reset();
    throw;
  }
  select.Reset();
  return found;
}

void KeyValueStore::DeleteKey(std::string_view key) {
  Write([&](Connection& c) {
    c.remove->Bind(1, key);
    c.remove->Run();
    c.removeSum->Bind(1, key);
    c.removeSum->Run();
    damagedKeys_.erase(std::string(key));
  });
}

void KeyValueStore::DeleteAll() {
  Write([this](Connection& c) {
    c.removeAll->Run();
    c.removeAllSums->Run();
    damagedKeys_.clear();
  });
}

}  // namespace engine
