// Stand-in for the online payment gateway: the payment initiation (checked against the
// merchant key and wallet of the settings), a payment page with "Pay" and "Cancel" that ends
// on a success or failure address, and the notification to the backend.
#include "server/context.h"
#include "server/tables.h"
#include "server/wallet.h"

namespace kivo::server {

namespace {

// One pass over the input, so the ampersands it writes are not escaped again: "<b>" becomes
// "&lt;b&gt;". Single quotes pass through unchanged, so an attribute built with the result has to
// be in double quotes.
std::string Escape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The value of `name` in the query of an address ("" when absent).
std::string QueryValue(const std::string& url, const std::string& name) {
  size_t q = url.find('?');
  if (q == std::string::npos) return {};
  std::string query = url.substr(
      q + 1, url.find('#') == std::string::npos ? std::string::npos : url.find('#') - q - 1);
  size_t at = 0;
  // The bound includes the end of the query: after a trailing "&" the last pair is empty, substr
  // at the end is still legal, and the missing ampersand then ends the loop.
  while (at <= query.size()) {
    size_t amp = query.find('&', at);
    std::string pair = query.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
    // The name must stand at the start of the pair, so "clientId" is not found in "myclientId=7".
    // The first match wins, and its value is returned without percent decoding.
    if (pair.rfind(name + "=", 0) == 0) return pair.substr(name.size() + 1);
    if (amp == std::string::npos) break;
    at = amp + 1;
  }
  return {};
}

// The title is escaped here but the body goes in as markup, so a caller must escape any outside
// text it puts in the body.
std::string Page(const std::string& title, const std::string& body) {
  return "<!doctype html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
         "content=\"width=device-width\">"
         "<title>" +
         Escape(title) +
         "</title><style>body{font-family:sans-serif;text-align:center;padding:2em}"
         "button{font-size:1.4em;margin:.5em;padding:.5em 2em}</style></head><body>" +
         body + "</body></html>";
}

// The checks run in order and the first failure answers. Nothing is written until they have
// passed; then a 'pending' row is stored, and the reply gives the address of the page where
// PayPage and Finish take over.
Reply InitPayment(Context& ctx, Request& req) {
  if (req.Header("x-api-key") != ctx.settings.gatewayApiKey) return Error(401, "Invalid API key");
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string wallet, currency, type, webhook;
  long long amount, lifespan;
  if (!GetString(*body, "receiverWalletId", wallet) || wallet != ctx.settings.gatewayWalletId)
    return Error(400, "receiverWalletId is not the merchant's wallet");
  if (!GetString(*body, "token", currency) || currency != "TND")
    return Error(400, "token must be TND");
  // Amounts are in millimes, a thousandth of a dinar, so the upper limit of 10000000 is 10000.000
  // TND.
  if (!GetInt(*body, "amount", amount) || amount <= 0 || amount > 10000000)
    return Error(400, "amount must be a positive whole number of millimes");
  // Credit finds the pack by the same lookup after payment. An amount without a pack could be paid
  // but would bring no coins, so it is refused before a payment exists.
  if (!ctx.tables->CoinPackAt(amount)) return Error(400, "amount is the price of no coin pack");
  if (!GetString(*body, "type", type) || type != "immediate")
    return Error(400, "type must be immediate");
  auto methods = body->find("acceptedPaymentMethods");
  if (methods == body->end() || !methods->is_array() || methods->empty())
    return Error(400, "acceptedPaymentMethods must be a non-empty array");
  // One unknown name refuses the whole request. The list is checked but not stored with the
  // payment.
  for (const auto& m : *methods) {
    if (!m.is_string() || (m != "wallet" && m != "bank_card" && m != "e-DINAR"))
      return Error(400, "unknown payment method");
  }
  if (!GetInt(*body, "lifespan", lifespan) || lifespan <= 0 || lifespan > 1440)
    return Error(400, "lifespan must be 1 to 1440 minutes");
  if (!GetString(*body, "webhook", webhook) || webhook.rfind("http", 0) != 0)
    return Error(400, "webhook must be an address");
  // The member is looked for first because operator[] on a missing key of a non-const json object
  // would insert a null member.
  if (!body->contains("silentWebhook") || !(*body)["silentWebhook"].is_boolean())
    return Error(400, "silentWebhook must be true or false");
  // The pay routes match the reference with [0-9a-f]+, so it has to stay lowercase hex.
  std::string ref = RandomHex(12);
  // The client names itself in the notification address: the payment is credited to that
  // client when it is paid, and to nobody without one.
  std::string clientId = QueryValue(webhook, "clientId");
  // The lifespan comes in minutes and the clock counts seconds: a lifespan of 10 sets expires 600
  // after created.
  ctx.db.Exec(
      "INSERT INTO payments (ref, amount, webhook, state, created, expires, client_id) VALUES (?, "
      "?, ?, 'pending', ?, ?, ?)",
      {ref, amount, webhook, ctx.Now(), ctx.Now() + lifespan * 60, clientId});
  return Json({{"payUrl", ctx.publicUrl + "/gateway/pay/" + ref}, {"paymentRef", ref}});
}

// Shows the two buttons for a pending payment. The expiry time is not looked at here; Finish
// decides on it when a button is pressed.
Reply PayPage(Context& ctx, Request& req) {
  auto p = ctx.db.One("SELECT amount, state FROM payments WHERE ref = ?", {req.params[0]});
  if (!p) return Html(Page("Unknown payment", "<h1>Unknown payment</h1>"), 404);
  // A payment that has ended goes straight to its result page, so reopening the link does not
  // offer the buttons again.
  if (p->Str(1) != "pending")
    return Redirect(ctx.publicUrl + "/gateway/result/" +
                        (p->Str(1) == "paid" ? "success" : "failure") +
                        "?payment_ref=" + req.params[0],
                    303);
  char amount[32];
  // Integer division and remainder avoid floating point, and the padding keeps three decimals:
  // 5050 millimes gives 5 and 50, printed as "5.050". The largest accepted amount prints as
  // "10000.000", well within the buffer.
  std::snprintf(amount, sizeof amount, "%lld.%03lld", static_cast<long long>(p->Int(0) / 1000),
                static_cast<long long>(p->Int(0) % 1000));
  std::string action = "/gateway/pay/" + req.params[0];
  return Html(Page("Kivo payment", "<h1>Kivo payment</h1><p>Amount: <b>" + std::string(amount) +
                                       " TND</b></p>"
                                       "<form method=\"post\" action=\"" +
                                       action +
                                       "/confirm\"><button id=\"pay\">Pay</button></form>"
                                       "<form method=\"post\" action=\"" +
                                       action +
                                       "/cancel\"><button id=\"cancel\">Cancel</button></form>"));
}

// A paid payment brings its pack's coins, once, to the client its notification address
// names; the client's own journal entry for the purchase is then an echo.
void Credit(Context& ctx, const std::string& ref) {
  // The conditions on state and credited make a second call for the same payment find no row and
  // return.
  auto p = ctx.db.One(
      "SELECT amount, client_id FROM payments WHERE ref = ? AND state = 'paid' AND credited = 0",
      {ref});
  // A payment that names no existing client stays paid with credited at 0, and no coins move.
  if (!p || !ctx.db.One("SELECT 1 FROM clients WHERE id = ?", {p->Str(1)})) return;
  const CoinPack* pack = ctx.tables->CoinPackAt(p->Int(0));
  if (!pack) return;
  // The mark is set after the last check that can return early, so credited = 1 goes together with
  // the move below.
  ctx.db.Exec("UPDATE payments SET credited = 1 WHERE ref = ?", {ref});
  Move(ctx, p->Str(1), "COIN", pack->coins, "Kivocoins Purchase");
  AddEcho(ctx, p->Str(1), "COIN", "add", pack->coins, "Kivocoins Purchase");
}

// Pay or cancel: the page ends on an address that contains "success" or "failure".
Reply Finish(Context& ctx, Request& req, bool pay) {
  // Both buttons end here, and only a pending payment changes state. Pressing Cancel after Pay
  // finds "paid", skips the block and redirects to success again.
  auto p =
      ctx.db.One("SELECT state, expires, webhook FROM payments WHERE ref = ?", {req.params[0]});
  if (!p) return Html(Page("Unknown payment", "<h1>Unknown payment</h1>"), 404);
  std::string state = p->Str(0);
  if (state == "pending") {
    // The comparison and the && bind before the conditional. With expires at 1060, Pay at 1059
    // gives "paid", while Pay at 1060 or later gives "cancelled", as the Cancel button does at any
    // time.
    state = pay && p->Int(1) > ctx.Now() ? "paid" : "cancelled";
    // The new state has to be written before Credit is called, because its query selects only rows
    // whose state is 'paid'.
    ctx.db.Exec("UPDATE payments SET state = ? WHERE ref = ?", {state, req.params[0]});
    // The notification goes to the backend; this server is the only backend it knows.
    if (p->Str(2).rfind(ctx.publicUrl + "/", 0) == 0) {
      // The backend is this server, so the notification is a mark in the row and not an HTTP call.
      // The prefix test ends in a slash so that a public address ending in ":80" does not match
      // one ending in ":8080". For a webhook elsewhere, no mark is set and no coins are credited.
      ctx.db.Exec("UPDATE payments SET notified = 1 WHERE ref = ?", {req.params[0]});
      if (state == "paid") Credit(ctx, req.params[0]);
    }
  }
  // Status 303 makes the browser follow the form post with a GET, the method the result page is
  // registered for.
  return Redirect(ctx.publicUrl + "/gateway/result/" + (state == "paid" ? "success" : "failure") +
                      "?payment_ref=" + req.params[0],
                  303);
}

// The page depends on the path alone; the payment itself is not read.
Reply Result(Context&, Request& req) {
  bool ok = req.params[0] == "success";
  return Html(Page(ok ? "Payment successful" : "Payment failed",
                   ok ? "<h1>Payment successful</h1><p>You can go back to Kivo.</p>"
                      : "<h1>Payment failed</h1><p>No money was taken.</p>"));
}

// The backend's notification address: the gateway calls it when a payment ends.
Reply Notification(Context& ctx, Request& req) {
  // The query comes first and the JSON body is the fallback. An error from parsing the body is
  // dropped, and the lookup below decides the answer.
  std::string ref = req.Query("payment_ref");
  if (ref.empty()) {
    Reply err;
    if (auto body = BodyObject(req, err)) GetString(*body, "payment_ref", ref);
  }
  auto p = ctx.db.One("SELECT state FROM payments WHERE ref = ?", {ref});
  if (!p) return Error(404, "Unknown payment");
  ctx.db.Exec("UPDATE payments SET notified = 1 WHERE ref = ?", {ref});
  // Stored "paid" is reported as "completed"; "pending" and "cancelled" go out as they are. No
  // coins move here, since crediting happens in Finish.
  return Json({{"paymentRef", ref}, {"status", p->Str(0) == "paid" ? "completed" : p->Str(0)}});
}

}  // namespace

void RegisterGateway(Router& r) {
  r.Add("POST", "/gateway/api/v2/payments/init-payment", Auth::None,
        "payment initiation (x-api-key)", InitPayment);
  // The group in the pattern becomes req.params[0], which the handlers use as the payment
  // reference.
  r.Add("GET", "/gateway/pay/([0-9a-f]+)", Auth::None, "payment page with Pay and Cancel", PayPage);
  r.Add("POST", "/gateway/pay/([0-9a-f]+)/confirm", Auth::None,
        "Pay: ends on /gateway/result/success",
        [](Context& c, Request& q) { return Finish(c, q, true); });
  r.Add("POST", "/gateway/pay/([0-9a-f]+)/cancel", Auth::None,
        "Cancel: ends on /gateway/result/failure",
        [](Context& c, Request& q) { return Finish(c, q, false); });
  r.Add("GET", "/gateway/result/(success|failure)", Auth::None, "end page of a payment", Result);
  // A GET that updates the notified column, hence the writes flag set on the route.
  r.Add("GET", "/app/payment/notification", Auth::None,
        "gateway notification to the backend (?payment_ref=)", Notification)
      .writes = true;
  r.Add("POST", "/app/payment/notification", Auth::None, "gateway notification to the backend",
        Notification);
}

}  // namespace kivo::server
