/*
 * Keeps typed values by key in memory and writes changes to an SQLite file in batches. Opening
 * loads the whole table, so reads never touch the disk; a file that cannot be used is moved aside
 * and a new one is started. Setters and deletes change the in-memory values at once and note the
 * same change as pending. SaveNow sends everything pending in one transaction and forgets it only
 * after the commit. With grouping on, Save merely leaves a request that EndFrame carries out.
 */
#include "engine/store/local_store.h"

#include <fcntl.h>
#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/runtime/log.h"

namespace kivo {
namespace {

namespace fs = std::filesystem;

// Looks at the entry itself rather than at what a link points to, so a symbolic link with a
// missing target also counts as existing.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Creates the missing levels of FOLDER owner-only; folders that exist keep their mode.
bool MakePrivateFolder(const std::string& folder, std::string& error) {
  fs::path built;
  // For "/a/b/c" this visits "/", "/a", "/a/b" and "/a/b/c" in turn, since mkdir makes one level
  // at a time.
  for (const fs::path& part : fs::path(folder)) {
    built /= part;
    const std::string p = built.string();
    if (Exists(p)) continue;
    // EEXIST is no failure: another process may have made the folder since the check above.
    if (::mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot create folder " + p + ": " + std::strerror(errno);
      return false;
    }
    ::chmod(p.c_str(), 0700);  // whatever the umask
  }
  return true;
}

// UTC, to the second. Two calls within one second give the same text, which MoveAside settles by
// adding a number.
std::string TimeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  ::gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// The detailed message belongs to the connection, so this has to run before the connection is
// closed or used again. It is added only when it says more than the general text for the code.
std::string Describe(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db) {
    const char* msg = sqlite3_errmsg(db);
    if (msg && text != msg) text += std::string(": ") + msg;
  }
  return text;
}

}  // namespace

std::string DefaultDataDir() {
  fs::path base;
  // A relative XDG_DATA_HOME is ignored. Next come HOME, the user's entry in the password database
  // and finally the current folder; HOME=/home/u gives /home/u/.local/share/kivo.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0') {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw && pw->pw_dir ? pw->pw_dir : ".";
    }
    base = fs::path(home) / ".local" / "share";
  }
  return (base / "kivo").string();
}

LocalStore::LocalStore(std::string folder)
    : folder_(std::move(folder)), path_((fs::path(folder_) / kFileName).string()) {
  Open();
}

LocalStore::~LocalStore() {
  Close();
}

void LocalStore::Open() {
  std::string error;
  if (!MakePrivateFolder(folder_, error)) {
    log::Error("Local store: " + error + "; keeping values in memory only");
    return;
  }
  // There are at most two tries: the second follows MoveAside, which normally leaves the path free
  // for a new file. When that fails too, the object still works from memory, but SaveNow returns
  // false.
  int rc = TryOpen(error);
  if (rc == SQLITE_OK) return;
  if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
    // Another process holds the file: it is not ours to move.
    log::Error("Local store: " + path_ + " is in use (" + error +
               "); keeping values in memory only");
    return;
  }
  MoveAside(error);
  rc = TryOpen(error);
  if (rc != SQLITE_OK) {
    log::Error("Local store: cannot create " + path_ + " (" + error +
               "); keeping values in memory only");
  }
}

// On SQLITE_OK the table is loaded and both write statements are ready. On any other code no
// connection is left open, values_ is empty and the error text is filled in for the caller's log.
int LocalStore::TryOpen(std::string& error) {
  values_.clear();
  // Made before SQLite sees it so the file, and the -wal and -shm files SQLite gives the
  // same mode, are never readable by others, whatever the umask.
  // A symbolic link in its place is never followed, neither here (its target would get our
  // mode) nor by SQLite (our values would land wherever it points): it is moved aside.
  if (int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600); fd >= 0) {
    ::fchmod(fd, 0600);
    ::close(fd);
  } else if (errno == ELOOP) {
    error = "the file is a symbolic link";
    return SQLITE_CANTOPEN;
  }
  // SQLite usually gives back a handle even when opening fails, so the failure path reads its
  // message and must still close it.
  int rc =
      sqlite3_open_v2(path_.c_str(), &db_,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  auto fail = [&](int code) {
    error = Describe(db_, code);
    CloseDb();
    values_.clear();
    return code;
  };
  if (rc != SQLITE_OK) return fail(rc);
  // A lock held by another process is waited for up to 2 seconds before SQLITE_BUSY comes back.
  sqlite3_busy_timeout(db_, 2000);

  // Text results of the set-up pragmas; anything unexpected means the file is not usable.
  auto pragma = [&](const char* sql, std::string& result) {
    sqlite3_stmt* st = nullptr;
    int r = sqlite3_prepare_v2(db_, sql, -1, &st, nullptr);
    if (r == SQLITE_OK) {
      r = sqlite3_step(st);
      if (r == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        result = t ? reinterpret_cast<const char*>(t) : "";
        r = SQLITE_OK;
      } else if (r == SQLITE_DONE) {
        r = SQLITE_OK;
      }
    }
    sqlite3_finalize(st);
    return r;
  };
  std::string result;
  if ((rc = pragma("PRAGMA journal_mode=WAL", result)) != SQLITE_OK) return fail(rc);
  // SQLite reports the mode now in force instead of an error when it cannot switch to WAL, so the
  // answer itself has to be compared.
  if (result != "wal") {
    error = "journal mode " + result + " instead of wal";
    CloseDb();
    return SQLITE_CANTOPEN;
  }
  // FULL: each commit fsyncs the WAL, so a saved write survives power loss as well as a
  // killed process (NORMAL would only survive the latter).
  if ((rc = pragma("PRAGMA synchronous=FULL", result)) != SQLITE_OK) return fail(rc);
  if ((rc = pragma("PRAGMA quick_check", result)) != SQLITE_OK) return fail(rc);
  // A sound file gives the single row "ok". Otherwise the first row describes the damage; it is
  // put on one line and cut to 200 bytes for the log.
  if (result != "ok") {
    for (char& c : result)
      if (c == '\n') c = ' ';
    if (result.size() > 200) result.resize(200);
    error = "integrity check: " + result;
    CloseDb();
    return SQLITE_CORRUPT;
  }
  rc = sqlite3_exec(db_,
                    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, value) "
                    "WITHOUT ROWID",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);

  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM kv", -1, &st, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const unsigned char* k = sqlite3_column_text(st, 0);
    if (!k) continue;
    // The byte count is passed along so that a key containing a zero byte is not cut short.
    std::string key(reinterpret_cast<const char*>(k), sqlite3_column_bytes(st, 0));
    // The value column has no type affinity, so each value keeps the type it was saved as.
    switch (sqlite3_column_type(st, 1)) {
      case SQLITE_INTEGER:
        values_[key] = static_cast<int64_t>(sqlite3_column_int64(st, 1));
        break;
      case SQLITE_FLOAT:
        values_[key] = sqlite3_column_double(st, 1);
        break;
      // A stored NULL has no matching value type, so the key is treated as absent.
      case SQLITE_NULL:
        break;
      default: {
        const unsigned char* t = sqlite3_column_text(st, 1);
        values_[key] =
            std::string(t ? reinterpret_cast<const char*>(t) : "", sqlite3_column_bytes(st, 1));
      }
    }
  }
  sqlite3_finalize(st);
  // The loop also ends on a read error. Without this check a partly read table would pass for the
  // complete one.
  if (rc != SQLITE_DONE) return fail(rc);

  // Both statements are prepared once and reused by every save until CloseDb. The upsert covers
  // new and existing keys, so SaveNow need not know which it has.
  rc = sqlite3_prepare_v3(db_,
                          "INSERT INTO kv(key, value) VALUES(?1, ?2) "
                          "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                          -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_prepare_v3(db_, "DELETE FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                            &erase_, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  return SQLITE_OK;
}

void LocalStore::MoveAside(std::string_view reason) {
  // With nothing at the path there is nothing to move, and Open goes on to its second try.
  if (!Exists(path_)) {
    log::Error("Local store: cannot open " + path_ + " (" + std::string(reason) + ")");
    return;
  }
  std::string target = path_ + ".corrupt-" + TimeStamp();
  // A taken name gets "-2", then "-3" and so on, so an earlier file set aside is not overwritten
  // by the rename.
  for (int n = 2; Exists(target); ++n)
    target = path_ + ".corrupt-" + TimeStamp() + "-" + std::to_string(n);
  if (::rename(path_.c_str(), target.c_str()) != 0) {
    log::Error("Local store: " + path_ + " is unusable (" + std::string(reason) +
               ") and cannot be moved aside: " + std::strerror(errno));
    return;
  }
  // The journal files belong with the file they journal.
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string from = path_ + suffix;
    if (Exists(from)) ::rename(from.c_str(), (target + suffix).c_str());
  }
  log::Error("Local store: " + path_ + " is unusable (" + std::string(reason) + "); moved to " +
             target + " and starting empty");
}

void LocalStore::CloseDb() {
  // Finalizing a null statement does nothing, so this also serves when TryOpen fails before
  // preparing them. Statements go before the connection they belong to, and clearing the pointers
  // makes a repeated call harmless.
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  upsert_ = erase_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void LocalStore::Close() {
  if (!db_) return;
  // Commits what is pending even if saves are grouped and no one asked for a save.
  SaveNow();
  CloseDb();
}

std::string LocalStore::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  // Values are not converted between types. After SetInt("n", 1), GetString and GetFloat on "n"
  // both return their fallback.
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(fallback);
}

int LocalStore::GetInt(std::string_view key, int fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<int64_t>(&it->second)) return static_cast<int>(*i);
  return fallback;
}

float LocalStore::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* d = std::get_if<double>(&it->second)) return static_cast<float>(*d);
  return fallback;
}

// Writes to both maps: values_ answers reads at once, pending_ holds what the next save must send.
// Setting one key ten times between saves leaves one pending entry with the last value.
void LocalStore::Put(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    // Copied here because the value is needed again for pending_, where it can be moved.
    values_.emplace(std::string(key), value);
  } else {
    it->second = value;
  }
  auto p = pending_.find(key);
  if (p == pending_.end()) {
    pending_.emplace(std::string(key), std::move(value));
  } else {
    p->second = std::move(value);
  }
}

void LocalStore::SetString(std::string_view key, std::string_view value) {
  Put(key, std::string(value));
}
void LocalStore::SetInt(std::string_view key, int value) {
  Put(key, int64_t{value});
}
void LocalStore::SetFloat(std::string_view key, float value) {
  // Every float fits a double exactly, so GetFloat returns the same number that was set.
  Put(key, static_cast<double>(value));
}

bool LocalStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void LocalStore::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  // A key absent from memory either has no usable stored value or already has its removal pending,
  // so nothing needs noting.
  if (it == values_.end()) return;
  values_.erase(it);
  if (auto p = pending_.find(key); p != pending_.end()) {
    // An empty optional means "delete this row". It replaces a pending set of the same key, and
    // deleting a row that was never written is no error in SQLite.
    p->second.reset();
  } else {
    pending_.emplace(std::string(key), std::nullopt);
  }
}

void LocalStore::DeleteAll() {
  values_.clear();
  // Earlier changes are dropped because the wipe covers them. Later ones are kept and written
  // after it: set a, DeleteAll, set b leaves just b.
  pending_.clear();
  pendingDeleteAll_ = true;
}

std::vector<std::string> LocalStore::Keys() const {
  std::vector<std::string> keys;
  keys.reserve(values_.size());
  for (const auto& [k, v] : values_) keys.push_back(k);
  return keys;
}

bool LocalStore::Save() {
  if (!grouped_) return SaveNow();
  // When grouped, true means only that the request was noted; the outcome of the write comes from
  // EndFrame.
  saveAsked_ = true;
  return true;
}

void LocalStore::GroupSaves(bool on) {
  grouped_ = on;
  // Turning grouping off carries out a request still waiting, so it is not left without an
  // EndFrame call to serve it.
  if (!on) EndFrame();
}

bool LocalStore::EndFrame() {
  if (!saveAsked_) return true;
  // A failed commit is not retried every frame (a full disk would log each one): the changes
  // stay pending for the next save, as after a failed SaveNow.
  saveAsked_ = false;
  return SaveNow();
}

bool LocalStore::SaveNow() {
  saveAsked_ = false;
  // Without a database the changes stay pending and the caller learns that nothing was stored.
  if (!db_) return false;
  if (pending_.empty() && !pendingDeleteAll_) return true;
  // IMMEDIATE takes the write lock now, so waiting for another writer happens here and not halfway
  // through the batch.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  auto step = [&](sqlite3_stmt* st) {
    int r = sqlite3_step(st);
    // A statement has to be reset before its next use. The bindings are cleared as well because
    // they point into pending_, whose entries are freed after the commit.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return r == SQLITE_DONE ? SQLITE_OK : r;
  };
  // The wipe comes first, so values set after DeleteAll survive it.
  if (rc == SQLITE_OK && pendingDeleteAll_)
    rc = sqlite3_exec(db_, "DELETE FROM kv", nullptr, nullptr, nullptr);
  for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
    const std::string& key = it->first;
    if (!it->second) {
      // SQLITE_STATIC makes SQLite use the bytes in place; they live in pending_, which does not
      // change during this loop.
      sqlite3_bind_text(erase_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      rc = step(erase_);
      continue;
    }
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const Value& v = *it->second;
    if (auto* s = std::get_if<std::string>(&v)) {
      sqlite3_bind_text(upsert_, 2, s->data(), static_cast<int>(s->size()), SQLITE_STATIC);
    } else if (auto* i = std::get_if<int64_t>(&v)) {
      sqlite3_bind_int64(upsert_, 2, *i);
    } else {
      sqlite3_bind_double(upsert_, 2, std::get<double>(v));
    }
    rc = step(upsert_);
  }
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    // The text is fetched before ROLLBACK, which would replace the connection's message.
    std::string error = Describe(db_, rc);
    // Autocommit is on when BEGIN failed or SQLite has already rolled back by itself; then there
    // is no transaction left to undo.
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    log::Error("Local store: save failed (" + error + "); changes kept for the next save");
    return false;
  }
  // Reached only after a successful commit, so a failed save can be repeated in full.
  pending_.clear();
  pendingDeleteAll_ = false;
  return true;
}

namespace {
LocalStore* gCurrentStore = nullptr;
}  // namespace

LocalStore* LocalStore::Current() {
  return gCurrentStore;
}
// The store is not owned here: whoever installs it must keep it alive while it is current, and
// null takes it out.
void LocalStore::Install(LocalStore* store) {
  gCurrentStore = store;
}

}  // namespace kivo
