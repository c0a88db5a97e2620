#include "server/db.h"

#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace kivo::server {

int64_t Row::Int(size_t i) const {
  if (i >= cols.size()) return 0;
  if (auto* v = std::get_if<int64_t>(&cols[i])) return *v;
  if (auto* s = std::get_if<std::string>(&cols[i])) return std::atoll(s->c_str());
  return 0;
}

std::string Row::Str(size_t i) const {
  if (i >= cols.size()) return {};
  if (auto* s = std::get_if<std::string>(&cols[i])) return *s;
  if (auto* v = std::get_if<int64_t>(&cols[i])) return std::to_string(*v);
  return {};
}

bool Row::IsNull(size_t i) const {
  return i >= cols.size() || std::holds_alternative<std::monostate>(cols[i]);
}

namespace {

// Statements are looked up by the caller's text without building a string for each call.
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

std::string& ThreadError() {
  thread_local std::string error;
  return error;
}

std::atomic<uint64_t> gNextDbId{1};

// How often a begin or a commit is tried again while another process keeps the file busy
// (each try already waits for the busy timeout).
constexpr int kBusyTries = 3;
constexpr int kBusyTimeoutMs = 5000;

}  // namespace

struct Db::Conn {
  sqlite3* db = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*, TextHash, std::equal_to<>> statements;
  bool writing = false;   // inside Write
  bool failed = false;    // a statement failed inside the current Write
  bool snapshot = false;  // inside a Lease's read transaction

  ~Conn() {
    for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
    if (db) sqlite3_close(db);
  }

  // Runs SQL without parameters; the result code.
  int Run(const char* sql) {
    char* msg = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) ThreadError() = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return rc;
  }

  void Failed() {
    ThreadError() = sqlite3_errmsg(db);
    if (writing) failed = true;
  }

  // The cached statement for SQL, bound to ARGS; null (the error kept) when it does not prepare.
  sqlite3_stmt* Bound(std::string_view sql, std::initializer_list<Arg> args) {
    auto it = statements.find(sql);
    if (it == statements.end()) {
      sqlite3_stmt* s = nullptr;
      if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                             SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) {
        Failed();
        std::fprintf(stderr, "sql error: %s in %.*s\n", ThreadError().c_str(),
                     static_cast<int>(sql.size()), sql.data());
        sqlite3_finalize(s);
        return nullptr;
      }
      it = statements.emplace(std::string(sql), s).first;
    }
    sqlite3_stmt* s = it->second;
    int i = 1;
    for (const Arg& a : args) {
      const auto& v = a.Value();
      if (auto* n = std::get_if<int64_t>(&v)) {
        sqlite3_bind_int64(s, i, *n);
      } else if (auto* t = std::get_if<std::string>(&v)) {
        sqlite3_bind_text(s, i, t->data(), static_cast<int>(t->size()), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(s, i);
      }
      ++i;
    }
    return s;
  }
};

// A lease of the calling thread: its connection is taken at the first call that needs one,
// so that a request which reads nothing (/health) takes none.
struct Db::Held {
  uint64_t dbId;
  Conn* conn;
  int depth;
  bool snapshot;  // the connection reads in one read transaction
};

namespace {

// Leaves a cached statement ready for its next use, its bound texts released.
struct Reset {
  sqlite3_stmt* s;
  ~Reset() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

}  // namespace

class Db::Use {
 public:
  explicit Use(const Db& db) : db_(const_cast<Db&>(db)) {
    if (Held* held = db_.Current()) {
      if (!held->conn) {
        held->conn = db_.Acquire();
        if (held->conn && held->snapshot && held->conn->Run("BEGIN") == SQLITE_OK)
          held->conn->snapshot = true;
      }
      conn_ = held->conn;
    } else {
      conn_ = db_.Acquire();
      owned_ = true;
    }
  }
  ~Use() {
    if (owned_ && conn_) db_.Release(conn_);
  }
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  Conn* operator->() const { return conn_; }
  explicit operator bool() const { return conn_ != nullptr; }

 private:
  Db& db_;
  Conn* conn_ = nullptr;
  bool owned_ = false;
};

Db::Db(const std::string& path, int maxConnections)
    : path_(path), id_(gNextDbId++), maxConnections_(maxConnections > 0 ? maxConnections : 1) {
  // SQLite counts its memory under one process-wide mutex by default, which every pooled
  // connection would take on each allocation. Refused (harmlessly) once SQLite is in use.
  static const bool unCounted = [] {
    return sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
  }();
  (void)unCounted;
  if (path_ == ":memory:") {
    // A private file instead of memory: SQLite's shared memory databases lock whole tables,
    // and every pooled connection must see the same data.
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    std::string pattern = (ec ? std::filesystem::path("/tmp") : dir) / "kivo-server-XXXXXX";
    int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
      ThreadError() = "cannot create a temporary database";
      return;
    }
    ::close(fd);
    tempPath_ = pattern;
    path_ = pattern;
  }
  std::string error;
  std::unique_ptr<Conn> first = Open(&error);
  if (!first) {
    ThreadError() = error;
    return;
  }
  // WAL lets readers go on while one writer commits; it stays set in the file.
  first->Run("PRAGMA journal_mode=WAL");
  free_.push_back(first.get());
  all_.push_back(std::move(first));
  ok_ = true;
}

Db::~Db() {
  writerConn_.reset();
  all_.clear();
  free_.clear();
  if (!tempPath_.empty())
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
      std::remove((tempPath_ + suffix).c_str());
}

std::unique_ptr<Db::Conn> Db::Open(std::string* error) const {
  auto conn = std::make_unique<Conn>();
  if (sqlite3_open_v2(path_.c_str(), &conn->db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                      nullptr) != SQLITE_OK) {
    *error = conn->db ? sqlite3_errmsg(conn->db) : "cannot open database";
    return nullptr;
  }
  sqlite3_busy_timeout(conn->db, kBusyTimeoutMs);
  // A temporary database outlives no crash, so it skips the syncs.
  conn->Run(tempPath_.empty() ? "PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;"
                              : "PRAGMA synchronous=OFF; PRAGMA foreign_keys=ON;");
  return conn;
}

Db::Conn* Db::Acquire() {
  std::unique_lock lock(poolMutex_);
  if (!ok_) return nullptr;
  if (waiting_.empty()) {
    if (!free_.empty()) {
      Conn* conn = free_.back();
      free_.pop_back();
      return conn;
    }
    if (all_.size() < static_cast<size_t>(maxConnections_)) {
      std::string error;
      if (std::unique_ptr<Conn> conn = Open(&error)) {
        all_.push_back(std::move(conn));
        return all_.back().get();
      }
      ThreadError() = error;
    }
  }
  // Callers are served in their order of arrival: a busy pool delays every request a little
  // rather than a few of them a lot.
  Waiter waiter;
  waiting_.push_back(&waiter);
  waiter.handed.wait(lock, [&] { return waiter.conn != nullptr; });
  return waiter.conn;
}

void Db::Release(Conn* conn) {
  std::lock_guard lock(poolMutex_);
  if (waiting_.empty()) {
    free_.push_back(conn);
    return;
  }
  Waiter* next = waiting_.front();
  waiting_.pop_front();
  next->conn = conn;
  next->handed.notify_one();
}

std::vector<std::unique_ptr<Db::Held>>& Db::Holds() {
  thread_local std::vector<std::unique_ptr<Held>> held;
  return held;
}

Db::Held* Db::Current() const {
  for (auto& held : Holds())
    if (held->dbId == id_) return held.get();
  return nullptr;
}

void Db::Hold(Conn* conn, bool snapshot) {
  Holds().push_back(std::make_unique<Held>(Held{id_, conn, 1, snapshot}));
}

void Db::Unhold() {
  auto& list = Holds();
  for (auto it = list.begin(); it != list.end(); ++it) {
    if ((*it)->dbId != id_) continue;
    Conn* conn = (*it)->conn;
    list.erase(it);
    if (conn) Release(conn);
    return;
  }
}

Db::Lease::Lease(Db& db, bool snapshot) : db_(db) {
  if (Held* held = db_.Current()) {
    ++held->depth;
    return;
  }
  db_.Hold(nullptr, snapshot);
}

Db::Lease::~Lease() {
  Held* held = db_.Current();
  if (!held) return;
  if (--held->depth > 0) return;
  if (held->conn && held->conn->snapshot) {
    held->conn->snapshot = false;
    if (held->conn->Run("COMMIT") != SQLITE_OK) held->conn->Run("ROLLBACK");
  }
  db_.Unhold();
}

const std::string& Db::LastError() const {
  return ThreadError();
}

int Db::Exec(std::string_view sql, std::initializer_list<Arg> args) {
  Use conn(*this);
  if (!conn) return -1;
  sqlite3_stmt* s = conn->Bound(sql, args);
  if (!s) return -1;
  Reset reset{s};
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    conn->Failed();
    return -1;
  }
  return sqlite3_changes(conn->db);
}

std::vector<Row> Db::Query(std::string_view sql, std::initializer_list<Arg> args) {
  std::vector<Row> rows;
  Use conn(*this);
  if (!conn) return rows;
  sqlite3_stmt* s = conn->Bound(sql, args);
  if (!s) return rows;
  Reset reset{s};
  int rc;
  int n = sqlite3_column_count(s);
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
    Row& row = rows.emplace_back();
    row.cols.reserve(n);
    for (int c = 0; c < n; ++c) {
      switch (sqlite3_column_type(s, c)) {
        case SQLITE_INTEGER:
          row.cols.emplace_back(static_cast<int64_t>(sqlite3_column_int64(s, c)));
          break;
        case SQLITE_NULL:
          row.cols.emplace_back(std::monostate{});
          break;
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
          row.cols.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(s, c)));
        }
      }
    }
  }
  if (rc != SQLITE_DONE) conn->Failed();
  return rows;
}

std::optional<Row> Db::One(std::string_view sql, std::initializer_list<Arg> args) {
  auto rows = Query(sql, args);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

bool Db::Script(const char* sql) {
  Use conn(*this);
  if (!conn) return false;
  if (conn->Run(sql) != SQLITE_OK) {
    if (conn->writing) conn->failed = true;
    return false;
  }
  return true;
}

int64_t Db::LastInsertId() const {
  Held* held = Current();
  return held && held->conn ? sqlite3_last_insert_rowid(held->conn->db) : 0;
}

bool Db::Write(const std::function<void()>& body) {
  Held* held = Current();
  if (held && held->conn && held->conn->writing) {  // part of the outer write
    body();
    return !held->conn->failed;
  }
  // A transaction that the caller opened by hand on its lease (a savepoint around a test's
  // input) holds the writes as a savepoint of its own, on that connection. Otherwise the
  // writes go through the one writer connection: writers take turns anyway, and its pages
  // stay cached, where a pooled connection drops its cache after every other one's commit.
  bool inner =
      held && held->conn && !held->conn->snapshot && sqlite3_get_autocommit(held->conn->db) == 0;
  const char* begin = inner ? "SAVEPOINT write" : "BEGIN IMMEDIATE";
  const char* commit = inner ? "RELEASE write" : "COMMIT";
  const char* undo = inner ? "ROLLBACK TO write; RELEASE write" : "ROLLBACK";
  std::lock_guard turn(writer_);
  Conn* conn = inner ? held->conn : writerConn_.get();
  if (!conn) {
    std::string error;
    writerConn_ = Open(&error);
    if (!writerConn_) {
      ThreadError() = error;
      return false;
    }
    conn = writerConn_.get();
  }
  // The calling thread's calls run on the writer connection until the write ends; a read
  // transaction of its lease ends first, so that what it reads afterwards includes the write.
  struct Swap {
    Db& db;
    Held* held;
    Conn* previous;
    bool resumeSnapshot;
    Swap(Db& d, Held* h, Conn* writer) : db(d), held(h), previous(h ? h->conn : nullptr) {
      resumeSnapshot = previous && previous->snapshot;
      if (resumeSnapshot) {
        previous->Run("COMMIT");
        previous->snapshot = false;
      }
      if (held)
        held->conn = writer;
      else
        Holds().push_back(std::make_unique<Held>(Held{db.id_, writer, 1, false}));
    }
    ~Swap() {
      if (held) {
        held->conn = previous;
      } else {
        auto& list = Holds();
        for (auto it = list.begin(); it != list.end(); ++it)
          if ((*it)->dbId == db.id_) {
            list.erase(it);
            break;
          }
      }
      if (resumeSnapshot && previous->Run("BEGIN") == SQLITE_OK) previous->snapshot = true;
    }
  };
  std::optional<Swap> swap;
  if (!inner) swap.emplace(*this, held, conn);
  auto retried = [&](const char* sql) {
    int rc = SQLITE_OK;
    for (int attempt = 0; attempt < kBusyTries; ++attempt) {
      rc = conn->Run(sql);
      if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return rc == SQLITE_OK;
  };
  if (!retried(begin)) return false;
  conn->writing = true;
  conn->failed = false;
  try {
    body();
  } catch (...) {
    conn->writing = false;
    conn->failed = false;
    conn->Run(undo);
    throw;
  }
  conn->writing = false;
  bool ok = !conn->failed && retried(commit);
  if (!ok) conn->Run(undo);
  conn->failed = false;
  return ok;
}

}  // namespace kivo::server
