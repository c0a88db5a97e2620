#pragma once
// A small SQLite wrapper: every statement is prepared and every value bound, never spliced
// into the SQL text. A few connections are pooled, each with its own prepared statements kept
// by their text (the routes run the same few statements thousands of times a second), so reads
// run side by side; writes go through Write, one short transaction at a time. ":memory:" is a
// private temporary file, removed with the Db, so that every connection sees the same data.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kivo::server {

struct Null {};

class Arg {
 public:
  Arg(Null) {}
  Arg(int v) : value_(static_cast<int64_t>(v)) {}
  Arg(long v) : value_(static_cast<int64_t>(v)) {}
  Arg(long long v) : value_(static_cast<int64_t>(v)) {}
  Arg(const char* v) : value_(std::string(v)) {}
  Arg(std::string v) : value_(std::move(v)) {}
  Arg(std::string_view v) : value_(std::string(v)) {}
  const std::variant<std::monostate, int64_t, std::string>& Value() const { return value_; }

 private:
  std::variant<std::monostate, int64_t, std::string> value_;
};

struct Row {
  std::vector<std::variant<std::monostate, int64_t, std::string>> cols;
  int64_t Int(size_t i) const;
  std::string Str(size_t i) const;
  bool IsNull(size_t i) const;
};

class Db {
 public:
  // MAX_CONNECTIONS bounds the pool: a caller waits for a free connection beyond it.
  explicit Db(const std::string& path, int maxConnections = 8);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  bool Ok() const { return ok_; }
  // The last error seen by the calling thread.
  const std::string& LastError() const;

  // Runs a statement; returns the number of changed rows, or -1 on error.
  int Exec(std::string_view sql, std::initializer_list<Arg> args = {});
  std::vector<Row> Query(std::string_view sql, std::initializer_list<Arg> args = {});
  std::optional<Row> One(std::string_view sql, std::initializer_list<Arg> args = {});
  // Several statements without parameters (the schema).
  bool Script(const char* sql);
  // The row id of the calling thread's last insert (within a Lease or a Write).
  int64_t LastInsertId() const;

  // Runs BODY as one write transaction (BEGIN IMMEDIATE ... COMMIT, the begin and the commit
  // retried while another process holds the file busy); writers take turns, readers go on
  // reading the last commit. False, with everything rolled back, when the transaction could
  // not start or commit or a statement inside failed; BODY's exception rolls back and goes on.
  // Within a Write, a nested Write is part of the outer one.
  bool Write(const std::function<void()>& body);

  // Holds one connection of the pool for the calling thread (from its first call on), so that
  // every call in its scope runs on it. With SNAPSHOT, the calls read one consistent state (a
  // read transaction).
  class Lease {
   public:
    explicit Lease(Db& db, bool snapshot = false);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

   private:
    Db& db_;
  };

 private:
  struct Conn;
  struct Held;
  // The calling thread's connection of this Db (acquired for the call when it holds none).
  class Use;

  std::unique_ptr<Conn> Open(std::string* error) const;
  Conn* Acquire();
  void Release(Conn* conn);
  static std::vector<std::unique_ptr<Held>>& Holds();
  Held* Current() const;
  void Hold(Conn* conn, bool snapshot);
  void Unhold();

  std::string path_;
  std::string tempPath_;  // the file behind ":memory:", removed at the end
  uint64_t id_ = 0;       // tells this Db from an older one at the same address
  bool ok_ = false;
  int maxConnections_;
  std::mutex poolMutex_;
  struct Waiter {
    std::condition_variable handed;
    Conn* conn = nullptr;
  };
  std::deque<Waiter*> waiting_;
  std::vector<std::unique_ptr<Conn>> all_;
  std::vector<Conn*> free_;
  std::mutex writer_;                 // one write transaction at a time in this process
  std::unique_ptr<Conn> writerConn_;  // the connection of every write (opened at the first)
};

}  // namespace kivo::server
