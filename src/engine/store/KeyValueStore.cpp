#include "engine/store/KeyValueStore.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>

#include "engine/store/SqliteDatabase.h"
#include "engine/store/SqliteStatement.h"
#include "engine/store/StoreError.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS store_values ("
    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID";

// The companion files SQLite keeps beside a database.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

}  // namespace

struct KeyValueStore::Connection {
  explicit Connection(const std::string& path) : db(path) {
    // The quick check reads every page, which for a settings file is a few; it finds damage at
    // open instead of in the middle of a save.
    SqliteStatement check(db.Handle(), "PRAGMA quick_check");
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
  }

  SqliteDatabase db;
  std::unique_ptr<SqliteStatement> select, upsert, remove, removeAll, begin, commit;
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
    connection_ = Connect();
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

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
  Write([&](Connection& c) {
    c.upsert->Bind(1, key).Bind(2, static_cast<int64_t>(Kind::String)).Bind(3, value);
    c.upsert->Run();
  });
}

void KeyValueStore::SetInt(std::string_view key, int32_t value) {
  Write([&](Connection& c) {
    c.upsert->Bind(1, key).Bind(2, static_cast<int64_t>(Kind::Int)).Bind(3, int64_t{value});
    c.upsert->Run();
  });
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
  Write([&](Connection& c) {
    c.upsert->Bind(1, key)
        .Bind(2, static_cast<int64_t>(Kind::Float))
        .Bind(3, static_cast<double>(value));
    c.upsert->Run();
  });
}

template <class T, class Read>
std::optional<T> KeyValueStore::Get(std::string_view key, Kind kind, Read read) {
  std::lock_guard lock(mutex_);
  SqliteStatement& select = *Open().select;
  select.Bind(1, key);
  std::optional<T> out;
  try {
    if (select.Step() && select.ColumnInt(0) == static_cast<int64_t>(kind)) out = read(select);
  } catch (...) {
    select.Reset();
    throw;
  }
  select.Reset();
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
  });
}

void KeyValueStore::DeleteAll() {
  Write([](Connection& c) { c.removeAll->Run(); });
}

}  // namespace engine
