/*
 * Serves the wallet routes: client record, ticket and coin changes, conversion, coin history and
 * winners. RegisterWallet binds the handlers. A change request first looks for a waiting echo, a
 * row left by AddEcho for a change the server has already made; TakeEcho uses it up and the
 * balance stays as it is. Otherwise a spending goes through Move, which updates the balance and
 * writes the movement that History later lists. The money handlers answer with ClientRecord, read
 * after the change, so the caller sees the resulting balances.
 */
#include "server/wallet.h"

#include <algorithm>
#include <cctype>

#include "server/tables.h"

namespace kivo::server {

namespace {

// The length test comes first because the subtraction is unsigned and would wrap for a string
// shorter than the tail.
bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Takes the oldest echo that matches, once. An echo named by the request's key is that
// request's, whatever its amount. Echoes without a key match by amount: a participation echo
// matches a description that ends with " participation", every other echo its own
// description; ticket echoes carry none.
bool TakeEcho(Context& ctx, const Request& req, const std::string& currency,
              const std::string& operation, long long amount, const std::string& description) {
  const std::string& clientId = req.clientId;
  // A key that names no waiting echo does not end the search: the request can still take a keyless
  // echo by amount below.
  std::string key = req.Header("idempotency-key");
  if (!key.empty() &&
      ctx.db.Exec("DELETE FROM echoes WHERE client_id = ? AND currency = ? AND journal_key = ?",
                  {clientId, currency, key}) > 0)
    return true;
  // The empty journal_key condition keeps keyed echoes out of this search, so they stay reserved
  // for the request they name.
  auto rows = ctx.db.Query(
      "SELECT id, tag FROM echoes WHERE client_id = ? AND currency = ? AND operation = ? AND "
      "amount = ? AND journal_key = '' ORDER BY id",
      {clientId, currency, operation, amount});
  for (const Row& row : rows) {
    std::string tag = row.Str(1);
    // Any ticket echo that got through the query matches. For coins, the tag "participation"
    // matches "Quiz participation", while other tags need an equal description.
    bool match = currency == "TICKET" || tag == description ||
                 (tag == "participation" && EndsWith(description, " participation"));
    if (!match) continue;
    // Deleting this one row by id lets one echo absorb one request. Two equal requests need two
    // echoes; the second is otherwise handled as a new change.
    ctx.db.Exec("DELETE FROM echoes WHERE id = ?", {row.Int(0)});
    return true;
  }
  return false;
}

// Compares the id captured from the path with the request's own client id. A route without a
// capture gives false, not an out-of-range read.
bool OwnId(const Request& req) {
  return !req.params.empty() && req.params[0] == req.clientId;
}

Reply Forbidden() {
  return Error(403, "Forbidden: the path names another client");
}

Reply GetClient(Context& ctx, Request& req) {
  return Json(ClientRecord(ctx, req.clientId));
}

// {"fee":N, "paymentType":"TICKET", "operation":"add"|"sub"} at "/app/client" + client id.
Reply ChangeTickets(Context& ctx, Request& req) {
  if (!OwnId(req)) return Forbidden();
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  long long fee;
  std::string type, op;
  if (!GetInt(*body, "fee", fee) || !GetString(*body, "operation", op))
    return Error(400, "fee (whole number) and operation are required");
  // The result is not tested here, as a missing paymentType fails the comparison on the next line.
  GetString(*body, "paymentType", type);
  if (type != "TICKET") return Error(400, "paymentType must be TICKET");
  if (fee <= 0 || fee > 1000000) return Error(400, "fee must be a positive number");
  if (op != "add" && op != "sub") return Error(400, "operation must be add or sub");
  json record;
  // An echo of a change the server made itself (the wheel's ticket prize, a participation in
  // tickets) changes nothing more.
  if (!TakeEcho(ctx, req, "TICKET", op, fee, {})) {
    // Tickets cannot be added by request alone. Without an echo an "add" leaves the balance as it
    // is and returns the record with applied set to false, not an error.
    if (op == "add") {
      record = ClientRecord(ctx, req.clientId);
      record["applied"] = false;
      record["message"] = "No ticket prize is waiting for this client";
      return Json(record);
    }
    // fee is known to be positive here, so the negated amount is a debit, and Move refuses it if
    // the balance would fall below 0.
    if (!Move(ctx, req.clientId, "TICKET", -fee, "Tickets spent"))
      return Error(400, "Not enough tickets");
  }
  // Read after the change, so the balances in the reply are the new ones.
  record = ClientRecord(ctx, req.clientId);
  record["applied"] = true;
  return Json(record);
}

// One coin journal entry: {"fee":N, "paymentType":"KIVOCOIN", "operation":..., "description":...}.
Reply JournalEntry(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  long long fee;
  std::string type, op, description;
  if (!GetInt(*body, "fee", fee) || !GetString(*body, "operation", op))
    return Error(400, "fee (whole number) and operation are required");
  GetString(*body, "paymentType", type);
  GetString(*body, "description", description);
  if (type != "KIVOCOIN") return Error(400, "paymentType must be KIVOCOIN");
  // Unlike a ticket change, a coin entry may have a fee of 0; it ends as "Nothing to change"
  // unless an echo takes it.
  if (fee < 0 || fee > 1000000) return Error(400, "fee out of range");
  if (op != "add" && op != "sub") return Error(400, "operation must be add or sub");
  if (description.size() > 200) return Error(400, "description too long");
  // Stays true for an absorbed echo, a fee of 0 and a successful spending. A refused spending or
  // an unmatched "add" sets it to false.
  bool applied = true;
  std::string message;
  // The echo test must come before the others. Were the spending branch first, an entry the server
  // has already applied would be charged a second time.
  if (TakeEcho(ctx, req, "COIN", op, fee, description)) {
    message = "Already applied by the server";
  } else if (fee == 0) {
    message = "Nothing to change";
  } else if (op == "sub") {
    // A short balance is reported inside the normal record, with applied false and a message,
    // whereas ChangeTickets answers the same case with an error.
    if (!Move(ctx, req.clientId, "COIN", -fee, description)) {
      applied = false;
      message = "Not enough coins";
    }
  } else {
    // Purchases are credited when the gateway marks the payment paid; the client's own
    // "Kivocoins Purchase" entry is then an echo (absorbed above) and never credits.
    applied = false;
    message = "Coin gains come from the server only";
  }
  json record = ClientRecord(ctx, req.clientId);
  record["applied"] = applied;
  if (!message.empty()) record["message"] = message;
  return Json(record);
}

// {"ticketNumber":T,"kivoCoinNumber":C}: T tickets paid for C coins.
Reply Convert(Context& ctx, Request& req) {
  if (!OwnId(req)) return Forbidden();
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  long long tickets, coins;
  if (!GetInt(*body, "ticketNumber", tickets) || !GetInt(*body, "kivoCoinNumber", coins))
    return Error(400, "ticketNumber and kivoCoinNumber are required whole numbers");
  // The pack list also guards the signs: packs hold amounts of at least 1, so a request with
  // negative numbers matches none and the two moves below are a real debit and a real credit.
  if (!ctx.tables->Conversion(tickets, coins)) return Error(400, "No conversion pack at this rate");
  // Tickets are taken before coins are given. If there are too few, the handler returns here and
  // no coins are credited.
  if (!Move(ctx, req.clientId, "TICKET", -tickets, "Conversion to Kivocoins"))
    return Error(400, "Not enough tickets");
  Move(ctx, req.clientId, "COIN", coins, "Tickets conversion");
  return Json(ClientRecord(ctx, req.clientId));
}

// Text that is not a number reads as 0, so page "abc" means the first page but size "abc" is
// refused. The defaults are page 0 and size 50.
bool Paging(const Request& req, long long& page, long long& size) {
  page = std::atoll(req.Query("page", "0").c_str());
  size = std::atoll(req.Query("size", "50").c_str());
  return page >= 0 && size > 0 && size <= 500;
}

Reply History(Context& ctx, Request& req) {
  long long page, size;
  if (!Paging(req, page, size)) return Error(400, "page must be 0 or more and size 1 to 500");
  json list = json::array();
  // Ordering by id rather than by time keeps entries of the same timestamp in a fixed order
  // between pages. Page 2 of size 50 skips 100 rows.
  for (const Row& row : ctx.db.Query("SELECT ts, type, description, amount FROM movements WHERE "
                                     "client_id = ? AND currency = 'COIN' "
                                     "ORDER BY id DESC LIMIT ? OFFSET ?",
                                     {req.clientId, size, page * size})) {
    // Spendings are stored as negative amounts but listed without the sign: -30 appears as 30, and
    // the direction is left to transactionType.
    long long amount = row.Int(3);
    list.push_back({{"timestamp", IsoTime(row.Int(0))},
                    {"transactionType", row.Str(1)},
                    {"description", row.Str(2)},
                    {"kivoCoinAmount", amount < 0 ? -amount : amount}});
  }
  return Json(list);
}

}  // namespace

// Gives an empty object for an unknown product. The query selects just the product columns, so
// they start at position 0.
json ProductJson(Context& ctx, const std::string& productId, const std::string& lang,
                 const std::string& gameLogo) {
  auto p = ctx.db.One(std::string("SELECT ") + kProductColumns + " FROM products WHERE id = ?",
                      {productId});
  if (!p) return json::object();
  return ProductFromRow(ctx, *p, 0, lang, gameLogo);
}

// The argument at is the position of the first product column, so a joined row can carry other
// columns before them. The columns must follow the order of kProductColumns. A null id, as an
// outer join gives when there is no product, yields an empty object.
json ProductFromRow(Context& ctx, const Row& p, size_t at, const std::string& lang,
                    const std::string& gameLogo) {
  if (p.IsNull(at)) return json::object();
  json t = LocalisedObject(p.Str(at + 5), lang);
  // The picture captioned in the language asked for, where the seed drew one.
  std::string image = p.Str(at + 2), code = LangCode(lang);
  // The cast to unsigned char is needed because tolower is undefined for negative char values.
  std::transform(code.begin(), code.end(), code.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The list of captioned pictures is separated by spaces, and the padding makes the search match
  // whole names. With image "mug" and code "fr", the list "mug_en mug_fr" selects "mug_fr", while
  // a list holding just "mug_fr2" keeps "mug".
  std::string captioned = image + "_" + code, captions = " " + p.Str(at + 6) + " ";
  if (captions.find(" " + captioned + " ") != std::string::npos) image = captioned;
  return {{"id", p.Str(at)},
          {"idV", p.Str(at + 1)},
          {"productName", t.value("name", "")},
          {"addedDate", IsoTime(p.Int(at + 4))},
          {"VoucherDescription", t.value("voucher", "")},
          {"description", t.value("description", "")},
          {"itemImage", ctx.Media(image)},
          {"category", p.Str(at + 3)},
          {"logoGame", gameLogo}};
}

namespace {

// The first of every closed room, newest first.
Reply Winners(Context& ctx, Request& req) {
  // One query picks the rooms of the page, then a further query per room finds its best player.
  long long page, size;
  if (!Paging(req, page, size)) return Error(400, "page must be 0 or more and size 1 to 500");
  std::string lang = LangCode(req.params[0]);
  json list = json::array();
  // Rooms without a participation are filtered out in SQL, before LIMIT applies, so they do not
  // use up places on a page.
  auto rooms = ctx.db.Query(
      "SELECT r.id, r.product_id, g.logo, g.kind FROM rooms r JOIN games g ON g.id = r.game_id "
      "WHERE r.kind = 'regular' AND r.finish <= ? "
      "AND EXISTS (SELECT 1 FROM participations p WHERE p.room_id = r.id) "
      "ORDER BY r.finish DESC LIMIT ? OFFSET ?",
      {ctx.Now(), size, page * size});
  for (const Row& room : rooms) {
    // The game's kind decides which column counts as the result. The name is joined into the SQL
    // text, which works because it is one of three fixed literals, not request data.
    std::string order = room.Str(3) == "platformer" ? "high_score"
                        : room.Str(3) == "tap"      ? "entrys"
                                                    : "score";
    // ORDER BY 2 means the second selected column, the result itself. On a tie the earlier
    // participation wins: of two scores of 90 created at 100 and 120, the first is taken.
    auto best =
        ctx.db.One("SELECT client_id, " + order +
                       " FROM participations WHERE room_id = ? ORDER BY 2 DESC, created LIMIT 1",
                   {room.Str(0)});
    if (!best) continue;
    json client = ClientRecord(ctx, best->Str(0));
    // Replaces the sum over all the client's participations, which ClientRecord puts here, with
    // the result in this room. Both are sent as text.
    client["score"] = std::to_string(best->Int(1));
    client.erase("balancePoint");
    client.erase("balanceTicket");
    client.erase("email");
    client.erase("phone");
    list.push_back({{"product", ProductJson(ctx, room.Str(1), lang, ctx.Media(room.Str(2)))},
                    {"client", client},
                    {"gameLogo", ctx.Media(room.Str(2))}});
  }
  return Json(list);
}

}  // namespace

// The fields are read by position, so a change to the SELECT list must be matched below; the score
// sum is column 13. COALESCE turns the sum for a client without participations into 0. An unknown
// id gives an empty object.
json ClientRecord(Context& ctx, const std::string& clientId) {
  auto row = ctx.db.One(
      "SELECT id, email, nickname, fullname, phone, location, gender, photo, referral_code, "
      "date_of_birth, gift_claimed, balance_point, balance_ticket, "
      "(SELECT COALESCE(SUM(score), 0) FROM participations WHERE client_id = clients.id) "
      "FROM clients WHERE id = ?",
      {clientId});
  if (!row) return json::object();
  return {{"id", row->Str(0)},
          {"email", row->Str(1)},
          {"nickname", row->Str(2)},
          {"fullname", row->Str(3)},
          {"phone", row->Str(4)},
          {"location", row->Str(5)},
          {"gender", row->Str(6)},
          {"photo", row->Str(7).empty() ? "" : ctx.Media(row->Str(7))},
          {"referralCode", row->Str(8)},
          {"dateOfBirth", row->Str(9)},
          {"profileGiftClaimed", row->Int(10) ? "true" : "false"},
          {"score", std::to_string(row->Int(13))},
          {"balancePoint", row->Int(11)},
          {"balanceTicket", row->Int(12)}};
}

// Applies a signed amount: negative spends, positive credits. It returns false, with nothing
// written, for an unknown client or a balance that would go below 0; from 30, -30 is accepted and
// -31 is refused. Any currency other than "TICKET" counts as coins.
bool Move(Context& ctx, const std::string& clientId, const std::string& currency, long long amount,
          const std::string& description, const std::string& type) {
  const char* column = currency == "TICKET" ? "balance_ticket" : "balance_point";
  auto bal = ctx.db.One(std::string("SELECT ") + column + " FROM clients WHERE id = ?", {clientId});
  if (!bal || bal->Int(0) + amount < 0) return false;
  ctx.db.Exec(std::string("UPDATE clients SET ") + column + " = " + column + " + ? WHERE id = ?",
              {amount, clientId});
  // Without a given type the sign and currency form one: -5 in TICKET becomes SUB_TICKETS, and 0
  // counts as ADD_.
  std::string kind = type;
  if (kind.empty())
    kind =
        std::string(amount >= 0 ? "ADD_" : "SUB_") + (currency == "TICKET" ? "TICKETS" : "COINS");
  // The amount keeps its sign and the currency is stored as passed in; History finds coin entries
  // by the exact text COIN.
  ctx.db.Exec(
      "INSERT INTO movements (client_id, ts, currency, amount, type, description) VALUES (?, ?, ?, "
      "?, ?, ?)",
      {clientId, ctx.Now(), currency, amount, kind, description});
  return true;
}

// Call this when the server has made a change that the client will also report. With neither a key
// nor a room, no older echo is removed, so equal ones queue up and TakeEcho uses them oldest
// first.
void AddEcho(Context& ctx, const std::string& clientId, const std::string& currency,
             const std::string& operation, long long amount, const std::string& tag,
             const std::string& roomId, const std::string& journalKey) {
  if (!journalKey.empty()) {
    // Each keyed echo swallows only the request it names, so they may wait side by side (two
    // entries of one room each journal their fee); one key names one echo.
    ctx.db.Exec("DELETE FROM echoes WHERE client_id = ? AND journal_key = ?",
                {clientId, journalKey});
  } else if (!roomId.empty()) {
    // One participation echo waits per player and room: replays of a participation cannot
    // pile up echoes that would later swallow genuine spendings.
    ctx.db.Exec("DELETE FROM echoes WHERE client_id = ? AND room_id = ? AND journal_key = ''",
                {clientId, roomId});
  }
  // An empty journalKey is stored as it is, since TakeEcho finds keyless echoes by comparing with
  // the empty string.
  ctx.db.Exec(
      "INSERT INTO echoes (client_id, currency, operation, amount, tag, room_id, created, "
      "journal_key) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {clientId, currency, operation, amount, tag, roomId, ctx.Now(), journalKey});
}

// The PUT routes, which can change a balance, are given a ledger name; the GET routes are not.
void RegisterWallet(Router& r) {
  r.Add("GET", "/app/client", Auth::Bearer, "the client record with balancePoint and balanceTicket",
        GetClient);
  r.Add("PUT", "/app/client/currency", Auth::Bearer, "one coin journal entry", JournalEntry)
      .ledger = "journal";
  r.Add("PUT", "/app/client/convert/([^/]*)", Auth::Bearer, "tickets to coins conversion", Convert)
      .ledger = "conversion";
  r.Add("GET", "/app/historic", Auth::Bearer, "coin history, newest first, paged", History);
  // The pattern captures exactly two letters, which is why Winners can read params[0] without
  // checking that it exists.
  r.Add("GET", "/app/winner/([A-Za-z]{2})", Auth::Guest, "winners of closed rooms, paged", Winners);
  // The ticket path is "/app/client" directly followed by the client id.
  r.Add("PUT", "/app/client([^/]*)", Auth::Bearer, "ticket change at /app/client + client id",
        ChangeTickets)
      .ledger = "tickets";
}

}  // namespace kivo::server
