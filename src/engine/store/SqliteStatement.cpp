/*
 * Wraps one prepared statement through its cycle: bind, step, read columns, reset. Failures from
 * preparing, binding and stepping leave through SqliteDatabase::Throw, which reads the message
 * from the connection.
 */
#include "engine/store/SqliteStatement.h"

#include <sqlite3.h>

#include <climits>

#include "engine/store/SqliteDatabase.h"

namespace engine {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  // The length is passed to SQLite as an int, so a longer text would be cut or turn negative in
  // the cast.
  if (sql.size() > INT_MAX) SqliteDatabase::Throw(db, SQLITE_TOOBIG, "prepare");
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) SqliteDatabase::Throw(db, rc, std::string(sql));
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(stmt_);
}

void SqliteStatement::Check(int rc, const char* what) const {
  if (rc != SQLITE_OK) SqliteDatabase::Throw(db_, rc, what);
}

SqliteStatement& SqliteStatement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the text before returning, so the caller's buffer may go
  // away before Step.
  Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
        "bind");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
  Check(sqlite3_bind_int64(stmt_, index, value), "bind");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
  Check(sqlite3_bind_double(stmt_, index, value), "bind");
  return *this;
}

bool SqliteStatement::Step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The reset ends the failed run; SQLite keeps that run's error on the connection, so Throw still
  // finds its message.
  const std::string sql = sqlite3_sql(stmt_) ? sqlite3_sql(stmt_) : "step";
  sqlite3_reset(stmt_);
  SqliteDatabase::Throw(db_, rc, sql);
}

void SqliteStatement::Run() {
  while (Step()) {
  }
  Reset();
}

void SqliteStatement::Reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset alone keeps the bound values; after clearing, a parameter not bound again is
  // NULL.
  sqlite3_clear_bindings(stmt_);
}

int SqliteStatement::ColumnType(int column) const {
  return sqlite3_column_type(stmt_, column);
}

int64_t SqliteStatement::ColumnInt(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

double SqliteStatement::ColumnDouble(int column) const {
  return sqlite3_column_double(stmt_, column);
}

std::string SqliteStatement::ColumnText(int column) const {
  const auto* text = sqlite3_column_text(stmt_, column);
  // The size is asked for after the text, since fetching the text may convert the value and change
  // its length. Using it keeps embedded nulls.
  const int size = sqlite3_column_bytes(stmt_, column);
  if (text == nullptr) return std::string();
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size));
}

}  // namespace engine
