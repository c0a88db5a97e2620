#pragma once
// A small SQLite wrapper: every statement is prepared and every value bound, never spliced
// into the SQL text. Prepared statements are kept by their text and used again: the routes
// run the same few statements thousands of times a second. One connection; calls from
// several threads take turns.
#include <cstdint>
#include <initializer_list>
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
  explicit Db(const std::string& path);
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  bool Ok() const { return db_ != nullptr; }
  const std::string& LastError() const { return error_; }

  // Runs a statement; returns the number of changed rows, or -1 on error.
  int Exec(std::string_view sql, std::initializer_list<Arg> args = {});
  std::vector<Row> Query(std::string_view sql, std::initializer_list<Arg> args = {});
  std::optional<Row> One(std::string_view sql, std::initializer_list<Arg> args = {});
  // Several statements without parameters (the schema).
  bool Script(const char* sql);
  int64_t LastInsertId() const;

 private:
  // The cached statement for SQL, bound to ARGS; null (error_ set) when it does not prepare.
  sqlite3_stmt* Bound(std::string_view sql, std::initializer_list<Arg> args);

  sqlite3* db_ = nullptr;
  std::string error_;
  std::mutex mutex_;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace kivo::server
