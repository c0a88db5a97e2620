/*
 * Runs a handler at most once per client and key, and keeps a journal of what was executed.
 * RunOnce looks the key up first and replays the stored answer if there is one; otherwise it calls
 * the handler inside a savepoint. A status the client will retry rolls that savepoint back and
 * leaves no record. Any other verdict goes into the ledger and, with a key, into the idempotency
 * table. The caller's transaction must enclose it all, so that the handler's changes and their
 * record commit together.
 */
#include "server/idempotency.h"

#include "server/context.h"

namespace kivo::server {

namespace {

// Verdicts that are not the route's own end: the client retries them, so they are never
// recorded (a 401 cannot reach a handler; a handler's own would be an expired session).
bool Transient(int status) {
  // Other 4xx statuses are final: a 409 is recorded and replayed, while after a 503 the same key
  // runs the handler afresh.
  return status == 401 || status == 408 || status == 429 || status >= 500;
}

// Sums up a reply for the ledger. An error status is "refused", and a reply that is not a JSON
// object counts as "applied". The "ignored" member is read before "applied", so a body with
// ignored true and applied false gives "ignored". Both members must be booleans when present,
// because value() throws on another type.
std::string Outcome(const Reply& reply) {
  if (reply.status >= 400) return "refused";
  if (reply.contentType.rfind("application/json", 0) != 0) return "applied";
  auto body = ParseJson(reply.body);
  if (!body || !body->is_object()) return "applied";
  if (body->value("ignored", false)) return "ignored";
  if (!body->value("applied", true)) return "refused";
  return "applied";
}

// A recorded answer that carries balances shows the balances of now: a repeat may come after
// later changes, and the client takes the balances of the latest answer.
std::string WithCurrentBalances(Context& ctx, const std::string& clientId, std::string body) {
  auto answer = ParseJson(body);
  // Answers without a balance are returned exactly as recorded, with no parsing and rewriting of
  // their text.
  if (!answer || !answer->is_object() ||
      (!answer->contains("balancePoint") && !answer->contains("balanceTicket")))
    return body;
  json record = ClientRecord(ctx, clientId);
  // A balance is replaced only where the recorded answer already has it, so a repeat gains no new
  // members.
  for (const char* member : {"balancePoint", "balanceTicket"})
    if (answer->contains(member) && record.contains(member)) (*answer)[member] = record[member];
  // The replace handler substitutes invalid UTF-8, where the default one would throw.
  return answer->dump(-1, ' ', false, json::error_handler_t::replace);
}

// A part of the route's transaction that can be undone alone: a verdict the client retries
// leaves nothing applied, while the transaction around it goes on.
class Savepoint {
 public:
  explicit Savepoint(Db& db) : db_(db) { open_ = db_.Exec("SAVEPOINT once") >= 0; }
  // Runs on each way out of RunOnce. RELEASE keeps the changes in the outer transaction, and it is
  // needed after Undo too, because ROLLBACK TO leaves the savepoint open.
  ~Savepoint() {
    if (open_) db_.Exec("RELEASE once");
  }
  // A copy would release the same savepoint a second time.
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  bool Open() const { return open_; }
  void Undo() {
    if (open_) db_.Exec("ROLLBACK TO once");
  }

 private:
  Db& db_;
  bool open_ = false;
};

}  // namespace

bool ValidIdempotencyKey(std::string_view key) {
  if (key.size() != 32) return false;
  for (char c : key)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

Reply RunOnce(Context& ctx, const Route& route, Request& req) {
  // Presence is tested apart from the value, so an empty Idempotency-Key header gets a 400 and
  // does not pass as a request without a key.
  bool keyed = req.headers.count("idempotency-key") > 0;
  std::string key = req.Header("idempotency-key");
  if (keyed && !ValidIdempotencyKey(key))
    return Error(400, "Idempotency-Key must be 32 lowercase hex digits");
  Savepoint once(ctx.db);
  if (!once.Open()) return Error(500, "Internal error");
  std::string bodyHash = Sha256Hex(req.body);
  if (keyed) {
    auto seen = ctx.db.One(
        "SELECT method, path, body_hash, status, content_type, body FROM idempotency "
        "WHERE client_id = ? AND key = ?",
        {req.clientId, key});
    if (seen) {
      // A key belongs to one exact request: the same key with a different amount in the body
      // changes the hash and gets a 422.
      if (seen->Str(0) != req.method || seen->Str(1) != req.path || seen->Str(2) != bodyHash)
        return Error(422, "Idempotency-Key already used for another request");
      ctx.db.Exec("UPDATE idempotency SET repeats = repeats + 1 WHERE client_id = ? AND key = ?",
                  {req.clientId, key});
      // The handler is not called and no ledger row is added; a repeat shows only in the repeats
      // counter.
      Reply again;
      again.status = static_cast<int>(seen->Int(3));
      again.contentType = seen->Str(4);
      again.body = WithCurrentBalances(ctx, req.clientId, seen->Str(5));
      again.headers.emplace_back("Idempotent-Replay", "true");
      return again;
    }
  }
  Reply reply = route.handler(ctx, req);
  if (Transient(reply.status)) {
    once.Undo();  // a retry applies it once
    return reply;
  }
  // Refusals are recorded as well, so a request answered with 400 gets that 400 again under the
  // same key.
  if (keyed)
    ctx.db.Exec(
        "INSERT INTO idempotency (client_id, key, method, path, body_hash, status, content_type, "
        "body, created) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {req.clientId, key, req.method, req.path, bodyHash, reply.status, reply.contentType,
         reply.body, ctx.Now()});
  // Written with or without a key; without one the key column holds whatever Header returned for
  // the missing header.
  ctx.db.Exec(
      "INSERT INTO ledger (client_id, kind, key, method, path, body, status, outcome, ts) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {req.clientId, route.ledger, key, req.method, req.path, req.body, reply.status,
       Outcome(reply), ctx.Now()});
  return reply;
}

json IdempotencyJson(Context& ctx, const std::string& clientId) {
  json list = json::array();
  // Several keys can share one second in created, so rowid keeps them in the order of insertion.
  for (const Row& r :
       ctx.db.Query("SELECT key, method, path, status, body, repeats, created FROM idempotency "
                    "WHERE client_id = ? ORDER BY created, rowid",
                    {clientId}))
    list.push_back({{"key", r.Str(0)},
                    {"method", r.Str(1)},
                    {"path", r.Str(2)},
                    {"status", r.Int(3)},
                    {"body", r.Str(4)},
                    {"repeats", r.Int(5)},
                    {"created", IsoTime(r.Int(6))}});
  return list;
}

json LedgerJson(Context& ctx, const std::string& clientId) {
  json list = json::array();
  for (const Row& r :
       ctx.db.Query("SELECT kind, key, method, path, body, status, outcome, ts FROM ledger "
                    "WHERE client_id = ? ORDER BY id",
                    {clientId}))
    list.push_back({{"kind", r.Str(0)},
                    {"key", r.Str(1)},
                    {"method", r.Str(2)},
                    {"path", r.Str(3)},
                    {"body", r.Str(4)},
                    {"status", r.Int(5)},
                    {"outcome", r.Str(6)},
                    {"time", IsoTime(r.Int(7))}});
  return list;
}

}  // namespace kivo::server
