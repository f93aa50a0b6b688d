#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class SqliteDatabase;
class SqliteStatement;

// The persistent key-value store: per key one value of one kind (string, 32-bit int, 32-bit
// float) in a SQLite database file. Every Set is one transaction, committed before it returns;
// a Set that fails (a full disk) is rolled back and leaves the earlier value. Keys and values
// only ever reach SQLite as bound parameters.
//
// The file is opened on first use. A file that is not a readable settings database (an empty
// file included: the store never leaves one) is kept aside under the first free name of
// "<file>.damaged", "<file>.damaged-2", ... (with its journal), an empty store is started in its
// place, and `report` receives one line saying so. Each row carries a checksum, verified at
// open and on every read: a damaged row (or one whose checksum lost its row) reads as nothing,
// and `report` receives one line per such key. A file from before rows had checksums gets them
// when it is first opened.
// Other failures (no access, a full disk) throw StoreError. Any thread; calls are serialised.
class KeyValueStore {
 public:
  using Reporter = std::function<void(const std::string&)>;

  explicit KeyValueStore(std::string path, Reporter report = {});
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  const std::string& Path() const { return path_; }

  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int32_t value);
  void SetFloat(std::string_view key, float value);

  // The value when the key holds one of this kind; nothing otherwise.
  std::optional<std::string> GetString(std::string_view key);
  std::optional<int32_t> GetInt(std::string_view key);
  std::optional<float> GetFloat(std::string_view key);

  bool HasKey(std::string_view key);
  void DeleteKey(std::string_view key);
  void DeleteAll();

 private:
  enum class Kind : int64_t { String = 1, Int = 2, Float = 3 };
  struct Connection;

  Connection& Open();
  std::unique_ptr<Connection> Connect();
  std::string KeepAside();
  // Runs one write in its own committed transaction, rolling back on failure.
  void Write(const std::function<void(Connection&)>& change);
  template <class T, class Read>
  std::optional<T> Get(std::string_view key, Kind kind, Read read);
  void StoreSum(Connection& c, std::string_view key);
  static std::optional<int64_t> StoredSum(Connection& c, std::string_view key);
  void ReportDamagedRow(std::string_view key);

  std::string path_;
  Reporter report_;
  std::mutex mutex_;
  std::unique_ptr<Connection> connection_;
  std::set<std::string, std::less<>> damagedKeys_;  // reported already
};

}  // namespace engine
