#include "server/db.h"

#include <sqlite3.h>

#include <cstdio>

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

Db::Db(const std::string& path) {
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
    error_ = db_ ? sqlite3_errmsg(db_) : "cannot open database";
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, 5000);
  Script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Db::~Db() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  if (db_) sqlite3_close(db_);
}

namespace {

struct Stmt {
  sqlite3_stmt* s;
};

// Leaves a cached statement ready for its next use, its bound texts released.
struct Reset {
  sqlite3_stmt* s;
  ~Reset() {
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
  }
};

}  // namespace

sqlite3_stmt* Db::Bound(std::string_view sql, std::initializer_list<Arg> args) {
  if (!db_) return nullptr;
  auto it = statements_.find(std::string(sql));
  if (it == statements_.end()) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &s, nullptr) != SQLITE_OK) {
      error_ = sqlite3_errmsg(db_);
      std::fprintf(stderr, "sql error: %s in %.*s\n", error_.c_str(), static_cast<int>(sql.size()),
                   sql.data());
      sqlite3_finalize(s);
      return nullptr;
    }
    it = statements_.emplace(std::string(sql), s).first;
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

int Db::Exec(std::string_view sql, std::initializer_list<Arg> args) {
  std::lock_guard lock(mutex_);
  sqlite3_stmt* s = Bound(sql, args);
  if (!s) return -1;
  Reset reset{s};
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    error_ = sqlite3_errmsg(db_);
    return -1;
  }
  return sqlite3_changes(db_);
}

std::vector<Row> Db::Query(std::string_view sql, std::initializer_list<Arg> args) {
  std::vector<Row> rows;
  std::lock_guard lock(mutex_);
  Stmt st{Bound(sql, args)};
  if (!st.s) return rows;
  Reset reset{st.s};
  while (sqlite3_step(st.s) == SQLITE_ROW) {
    Row row;
    int n = sqlite3_column_count(st.s);
    row.cols.reserve(n);
    for (int c = 0; c < n; ++c) {
      switch (sqlite3_column_type(st.s, c)) {
        case SQLITE_INTEGER:
          row.cols.emplace_back(static_cast<int64_t>(sqlite3_column_int64(st.s, c)));
          break;
        case SQLITE_NULL:
          row.cols.emplace_back(std::monostate{});
          break;
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.s, c));
          row.cols.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(st.s, c)));
        }
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::optional<Row> Db::One(std::string_view sql, std::initializer_list<Arg> args) {
  auto rows = Query(sql, args);
  if (rows.empty()) return std::nullopt;
  return std::move(rows.front());
}

bool Db::Script(const char* sql) {
  std::lock_guard lock(mutex_);
  char* msg = nullptr;
  if (!db_ || sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    error_ = msg ? msg : "script failed";
    sqlite3_free(msg);
    return false;
  }
  return true;
}

int64_t Db::LastInsertId() const {
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

}  // namespace kivo::server
