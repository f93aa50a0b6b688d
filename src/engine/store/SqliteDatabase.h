#pragma once
#include <string>
#include <string_view>

struct sqlite3;

namespace engine {

// An open SQLite database file, closed with the object. Not thread-safe; its owner serialises.
class SqliteDatabase {
 public:
  // Opens (creating when missing) the file. Throws StoreError.
  explicit SqliteDatabase(const std::string& path);
  ~SqliteDatabase();
  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;

  // Runs SQL text that takes no values (schema, pragmas, transaction control).
  void Exec(std::string_view sql);
  sqlite3* Handle() const { return db_; }
  const std::string& Path() const { return path_; }
  bool InTransaction() const;

  // Whether an SQLite result code means the file is not a usable database.
  static bool IsDamage(int code);
  // A StoreError for a failed call: "<what> failed for <path>: <SQLite's message>".
  [[noreturn]] static void Throw(sqlite3* db, int code, const std::string& what);

 private:
  std::string path_;
  sqlite3* db_ = nullptr;
};

}  // namespace engine
