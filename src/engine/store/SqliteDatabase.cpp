/*
 * Owns one SQLite connection from open to close and turns failing result codes into StoreError,
 * with IsDamage deciding whether the error blames the file itself.
 */
#include "engine/store/SqliteDatabase.h"

#include <sqlite3.h>

#include "engine/store/StoreError.h"

namespace engine {

SqliteDatabase::SqliteDatabase(const std::string& path) : path_(path) {
  const int rc =
      sqlite3_open_v2(path.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually returns a handle even when opening fails. It holds the message, and it is
    // closed here because a throwing constructor gets no destructor call.
    const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw StoreError("cannot open " + path + ": " + message, rc, IsDamage(rc));
  }
  sqlite3_extended_result_codes(db_, 1);
  // Another run of the same game may hold the file for a moment.
  sqlite3_busy_timeout(db_, 2000);
}

SqliteDatabase::~SqliteDatabase() {
  sqlite3_close_v2(db_);
}

void SqliteDatabase::Exec(std::string_view sql) {
  // sqlite3_exec needs a terminating null, which a string_view does not promise.
  const std::string text(sql);
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Throw(db_, rc, text);
}

bool SqliteDatabase::InTransaction() const {
  return sqlite3_get_autocommit(db_) == 0;
}

bool SqliteDatabase::IsDamage(int code) {
  // Extended codes carry the primary code in their low byte: 267 & 0xFF is 11, SQLITE_CORRUPT.
  const int primary = code & 0xFF;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

void SqliteDatabase::Throw(sqlite3* db, int code, const std::string& what) {
  const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
  const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw StoreError("\"" + what + "\" failed for " + (file ? file : "the store") + ": " + message,
                   code, IsDamage(code));
}

}  // namespace engine
