#pragma once
// The local store: persistent key-value pairs of text, integer and float values, kept in one
// SQLite file (WAL) in the user's private data folder.
//
// - Reads are served from memory. Writes change memory at once and are written to disk by
//   SaveNow: once it returns true, the writes survive a crash, a killed process or a power
//   loss (one transaction, synchronous=FULL, so the commit is fsynced).
// - Save is SaveNow, except where the frame loop groups saves (GroupSaves): then every Save of
//   a frame shares one commit, made by EndFrame once the frame has run and before the next
//   frame's network phase moves any transfer. So an item saved and then handed to the HTTP
//   client in the same frame is on disk before its first byte leaves. Code that sends by any
//   other road, or must know its write is on disk before it goes on, calls SaveNow.
// - Writes not yet saved are saved when the store is closed or destroyed (clean shutdown);
//   a killed process loses only what was never saved.
// - A key holds one value of one type; setting another type replaces it. A Get of a type
//   other than the stored one gives the default, as for an absent key ("" or 0).
// - The folder is created owner-only (0700) where it does not exist; the file is 0600.
// - A file that cannot be opened or is corrupt is renamed aside (store.sqlite3.corrupt-<time>,
//   named in an error line) and the store starts empty. If no file can be used at all the
//   store works from memory only and says so in the log.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kivo {

// $XDG_DATA_HOME/kivo, or ~/.local/share/kivo when that is unset or not absolute.
std::string DefaultDataDir();

class LocalStore {
 public:
  static constexpr std::string_view kFileName = "store.sqlite3";

  // Opens (or creates) FOLDER/store.sqlite3. Never fails: see above for a bad file.
  explicit LocalStore(std::string folder);
  ~LocalStore();
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  std::string GetString(std::string_view key) const { return GetString(key, ""); }
  std::string GetString(std::string_view key, std::string_view fallback) const;
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;

  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Writes every change since the last save in one durable transaction. False (and an error
  // line) when the disk refuses; the changes stay pending for the next save.
  bool SaveNow();
  // SaveNow, or with grouped saves a commit asked for at the end of this frame (true then).
  bool Save();
  // The frame loop's side of grouped saves: after GroupSaves(true), the loop calls EndFrame
  // after each frame; it commits once if any Save asked since the last one (its result, true
  // when nothing was asked).
  void GroupSaves(bool on);
  bool EndFrame();

  // Saves pending changes and closes the file; later writes stay in memory only.
  void Close();

  // Whether writes reach a file (false after a failure to create any usable file).
  bool Persistent() const { return db_ != nullptr; }
  const std::string& FilePath() const { return path_; }
  std::vector<std::string> Keys() const;  // sorted, for dumps and tools

  // The store of this run, installed by the app (or a test); null until then. Game code
  // reaches the local store through it.
  static LocalStore* Current();
  static void Install(LocalStore* store);

 private:
  using Value = std::variant<std::string, int64_t, double>;

  void Open();
  // 0 when open; otherwise the SQLite result code, with ERROR describing it.
  int TryOpen(std::string& error);
  void MoveAside(std::string_view reason);
  void CloseDb();
  void Put(std::string_view key, Value value);

  std::string folder_;
  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
  // Changes since the last Save: a value to write, or none to delete.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  bool pendingDeleteAll_ = false;
  bool grouped_ = false;
  bool saveAsked_ = false;
};

}  // namespace kivo
