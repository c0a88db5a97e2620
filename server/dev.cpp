// Development routes: health, the route list, the mailbox, fault rules, re-seeding, the clock
// offset and token expiry for tests, and the pictures under /media.
#include "server/context.h"
#include "server/idempotency.h"
#include "server/pictures.h"
#include "server/server.h"

namespace kivo::server {

namespace {

// Answers health checks and serves generated pictures on every server, and on a development server
// also lets tests inspect and steer it. The handlers keep no state of their own: they read or
// change what the Context holds, such as the database, the fault rules and the clock offset, so a
// change made by one request is seen by later ones. Handlers that take a JSON body parse it with
// BodyObject and return the error reply it filled in when there is no usable object. RegisterDev
// decides which of the routes exist.
Reply Health(Context& ctx, Request&) {
  return Json({{"status", "ok"}, {"time", IsoTime(ctx.Now())}});
}

Reply Routes(Context& ctx, Request&) {
  json list = json::array();
  // The two flags together tell the Auth value: None gives bearer false and guests true, Bearer
  // gives bearer true and guests false, and any other value gives true for both.
  for (const Route& r : ctx.router.Routes())
    list.push_back({{"method", r.method},
                    {"path", r.pattern},
                    {"bearer", r.auth != Auth::None},
                    {"guests", r.auth != Auth::Bearer},
                    {"summary", r.summary}});
  return Json(list);
}

Reply Mailbox(Context& ctx, Request& req) {
  // Lowered before the lookup because the SQL comparison is case-sensitive; the answer's "to"
  // shows the lowered address as well.
  std::string email = Lower(req.Query("email"));
  if (email.empty()) return Error(400, "email query is required");
  json list = json::array();
  for (const Row& m : ctx.db.Query(
           "SELECT subject, body, code, sent FROM mailbox WHERE email = ? ORDER BY id", {email}))
    list.push_back({{"to", email},
                    {"subject", m.Str(0)},
                    {"body", m.Str(1)},
                    {"code", m.Str(2)},
                    {"sent", IsoTime(m.Int(3))}});
  return Json(list);
}

// {"rules":[{"path":REGEX,"method":"GET","delayMs":N,"status":N,"body":TEXT,"drop":BOOL,"times":N,
// "probability":P,"mode":"fail-before"|"apply-then-drop"}]} or one rule object.
Reply AddFaults(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  // One rule object or a list of them, read in place: the body is never copied.
  const json* rules = body.operator->();
  bool single = !body->contains("rules");
  if (!single) rules = &(*body)["rules"];
  if (!single && (!rules->is_array() || rules->empty()))
    return Error(400, "rules must be a non-empty array");
  // Rules are gathered here and handed over only after the whole request has passed, so one bad
  // rule in a list leaves the active rules as they were.
  std::vector<FaultRule> parsed;
  // Pointers let one loop serve both forms of the body. They point into body, which must stay
  // alive and unchanged until the loop ends.
  auto each = single ? std::vector<const json*>{rules} : std::vector<const json*>{};
  if (!single)
    for (const json& r : *rules) each.push_back(&r);
  for (const json* rp : each) {
    const json& r = *rp;
    if (!r.is_object()) return Error(400, "each rule must be an object");
    FaultRule rule;
    if (!GetString(r, "path", rule.pattern) || rule.pattern.empty())
      return Error(400, "rule.path (a regex) is required");
    // Compiled while the request is being answered, so that a bad pattern becomes a 400 here;
    // std::regex reports it by throwing.
    try {
      rule.re = std::regex(rule.pattern);
    } catch (const std::regex_error&) {
      return Error(400, "rule.path is not a valid regex");
    }
    // Left unset on purpose: it is read only after a GetInt that returned true. A member that is
    // absent leaves the rule's own default in place.
    long long n;
    GetString(r, "method", rule.method);
    // Out-of-range delays are pulled to the nearest bound, not refused: 90000 becomes 60000 and -5
    // becomes 0. Clamping comes before the cast, so a huge number cannot wrap in the int.
    if (GetInt(r, "delayMs", n))
      rule.delayMs = static_cast<int>(std::clamp<long long>(n, 0, 60000));
    // Unlike the delay, a status outside 100 to 599 refuses the whole request.
    if (GetInt(r, "status", n)) {
      if (n < 100 || n > 599) return Error(400, "rule.status must be an HTTP status");
      rule.status = static_cast<int>(n);
    }
    // Zero and every negative count are stored as the single value -1: 0 and -7 both give -1,
    // while 3 stays 3.
    if (GetInt(r, "times", n)) rule.times = n <= 0 ? -1 : static_cast<int>(n);
    GetString(r, "body", rule.body);
    rule.drop = r.value("drop", false);
    // Set before the read, so a rule that names no mode gets fail-before.
    std::string mode = "fail-before";
    GetString(r, "mode", mode);
    if (mode != "fail-before" && mode != "apply-then-drop")
      return Error(400, "rule.mode must be fail-before or apply-then-drop");
    rule.applyThenDrop = mode == "apply-then-drop";
    if (r.contains("probability")) {
      const json& p = r["probability"];
      // The type is tested first because get<double> throws on a string or an object. 0 is refused
      // and 1 accepted.
      if (!p.is_number() || !(p.get<double>() > 0 && p.get<double>() <= 1))
        return Error(400, "rule.probability must be above 0 and at most 1");
      rule.probability = p.get<double>();
    }
    parsed.push_back(std::move(rule));
  }
  ctx.faults.Add(std::move(parsed));
  // Counts the rules held now, not just those of this request.
  return Json({{"rules", ctx.faults.Count()}});
}

Reply ClearFaults(Context& ctx, Request&) {
  ctx.faults.Clear();
  return Json({{"rules", 0}});
}

Reply Reset(Context& ctx, Request&) {
  ctx.faults.Clear();
  // Goes back to zero before Seed, so that times it takes from ctx.Now() are not shifted.
  ctx.clockOffset = 0;
  WipeData(ctx);
  Seed(ctx);
  return Json({{"status", "reseeded"}});
}

// {"offsetSeconds":N}: moves the server's clock, so that tests see codes and tokens expire.
Reply Clock(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  long long offset;
  if (!GetInt(*body, "offsetSeconds", offset)) return Error(400, "offsetSeconds is required");
  // Replaces the earlier offset instead of adding to it: sending 3600 twice leaves 3600, and 0
  // ends the shift. The "now" in the answer is read afterwards and so shows the new time.
  ctx.clockOffset = offset;
  return Json({{"offsetSeconds", offset}, {"now", IsoTime(ctx.Now())}});
}

// {"email":...}: the account's current session token expires now.
Reply ExpireToken(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string email;
  GetString(*body, "email", email);
  // The count is 0 when no account has the address or it has no current session token, since the
  // subquery then yields NULL or the UPDATE matches nothing; it is -1 when the statement fails.
  // The expiry follows the server's shifted clock.
  int n = ctx.db.Exec(
      "UPDATE tokens SET expires = ? WHERE kind = 'session' AND state = 'current' AND client_id = "
      "(SELECT id FROM clients WHERE email = ?)",
      {ctx.Now(), Lower(email)});
  return Json({{"expired", n}});
}

// ?clientId=ID: what exactly-once recorded for the client.
Reply Idempotency(Context& ctx, Request& req) {
  // Taken from the query because the route is registered without a session, so no client comes
  // with the request.
  std::string client = req.Query("clientId");
  if (client.empty()) return Error(400, "clientId query is required");
  return Json(IdempotencyJson(ctx, client));
}

// ?clientId=ID[&kind=KIND]: every money or score request applied for the client, oldest first.
Reply Ledger(Context& ctx, Request& req) {
  std::string client = req.Query("clientId");
  if (client.empty()) return Error(400, "clientId query is required");
  json list = LedgerJson(ctx, client);
  std::string kind = req.Query("kind");
  if (kind.empty()) return Json(list);
  json only = json::array();
  // Matching rows are moved out of the list, which is not used again. A kind that no row has gives
  // an empty array, not an error.
  for (json& row : list)
    if (row["kind"] == kind) only.push_back(std::move(row));
  return Json(only);
}

// Like every development route, only for loopback programs of a development server.
Reply SettingsRoute(Context& ctx, Request&) {
  return Json(ctx.SettingsJson());
}

Reply Media(Context& ctx, Request& req) {
  // The name is the route pattern's capture: letters, digits, "_" and "-" only, without the
  // ".png".
  auto png = ctx.pictures->Get(ctx, req.params[0]);
  if (!png) return Error(404, "No such picture");
  Reply r;
  r.body = *png;
  r.contentType = "image/png";
  // Caches may keep a picture for 86400 seconds, one day, so a picture changed under the same name
  // can show up that much later.
  r.headers.emplace_back("Cache-Control", "public, max-age=86400");
  return r;
}

}  // namespace

void RegisterDev(Router& r, bool development) {
  r.Add("GET", "/health", Auth::None, "health check", Health);
  r.Add("GET", "/media/([A-Za-z0-9_-]+)\\.png", Auth::None, "generated pictures", Media).locked =
      false;
  // Routes added below this line do not exist on other servers, so a route that every server needs
  // belongs above it.
  if (!development) return;
  r.Add("GET", "/dev/routes", Auth::None, "every route the server serves", Routes);
  r.Add("GET", "/dev/mailbox", Auth::None, "development mailbox: ?email=ADDRESS, newest last",
        Mailbox);
  r.Add("POST", "/dev/faults", Auth::None, "add fault rules", AddFaults).locked = false;
  r.Add("DELETE", "/dev/faults", Auth::None, "remove every fault rule", ClearFaults).locked = false;
  r.Add("POST", "/dev/reset", Auth::None, "wipe and re-seed the content (keeps the settings)",
        Reset);
  r.Add("POST", "/dev/clock", Auth::None, "shift the server clock: {\"offsetSeconds\":N}", Clock)
      .locked = false;
  r.Add("POST", "/dev/expire-token", Auth::None,
        "expire the account's session token: {\"email\":...}", ExpireToken);
  r.Add("GET", "/dev/idempotency", Auth::None,
        "a client's idempotency keys with verdicts and repeats: ?clientId=ID", Idempotency);
  r.Add("GET", "/dev/ledger", Auth::None,
        "money and score requests applied for a client: ?clientId=ID[&kind=KIND]", Ledger);
  r.Add("GET", "/dev/settings", Auth::None, "gateway and identity provider settings",
        SettingsRoute);
}

}  // namespace kivo::server
