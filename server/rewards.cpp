// Rewards: referral tiers and claims, referred players and reminders, the prize wheel and the
// scratch cards.
#include "server/context.h"
#include "server/tables.h"
#include "server/wallet.h"

namespace kivo::server {

namespace {

// Seconds counted from the sign-up. Referred and Remind share this value and the next one, so the
// list and the refusals follow the same limits.
constexpr int64_t kReminderWindow = 7 * 24 * 3600;
constexpr int64_t kReminderRest = 24 * 3600;
// Counted from the moment of the refill, not from midnight: attempts refilled at 15:00 are due
// again at 15:00 the next day.
constexpr int64_t kRefillPeriod = 24 * 3600;

// Reads a bare body that may arrive as plain text or as a JSON text: t-1, or "t-1" with quotes and
// a line end, both give t-1. One pair of quotes is removed after the outer whitespace, so
// whitespace inside the quotes stays.
std::string Trimmed(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  s.erase(0, i);
  // The size test keeps a lone quote, which is both front and back, from being taken for a pair.
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// A referred player counts once they played a first game.
long long ActiveReferrals(Context& ctx, const std::string& clientId) {
  auto row = ctx.db.One(
      "SELECT COUNT(*) FROM clients c WHERE c.referred_by = ? AND EXISTS "
      "(SELECT 1 FROM participations p WHERE p.client_id = c.id)",
      {clientId});
  return row ? row->Int(0) : 0;
}

// The subquery in column 3 is null when the player has no claim on the tier, and a claim wins over
// the count. With 3 active referrals and no claims, the seeded tiers needing 1 and 3 are CLAIMABLE
// and those needing 5 and 10 are LOCKED.
Reply Tiers(Context& ctx, Request& req) {
  long long active = ActiveReferrals(ctx, req.clientId);
  json list = json::array();
  for (const Row& t : ctx.db.Query("SELECT t.id, t.coins, t.requirement, (SELECT 1 FROM "
                                   "referral_claims c WHERE c.tier_id = t.id AND c.client_id = ?) "
                                   "FROM referral_tiers t ORDER BY t.requirement",
                                   {req.clientId})) {
    std::string status = !t.IsNull(3) ? "CLAIMED" : active >= t.Int(2) ? "CLAIMABLE" : "LOCKED";
    list.push_back({{"id", t.Str(0)},
                    {"coinGiftNumber", std::to_string(t.Int(1))},
                    {"referralRequirementNumber", std::to_string(t.Int(2))},
                    {"status", status}});
  }
  return Json(list);
}

// Tells the client through one date whether a reminder can be sent. Remind checks the same
// conditions again, since the list may be out of date when the player acts on it.
Reply Referred(Context& ctx, Request& req) {
  json list = json::array();
  int64_t now = ctx.Now();
  for (const Row& c :
       ctx.db.Query("SELECT c.id, c.nickname, c.created, c.last_reminder, "
                    "EXISTS (SELECT 1 FROM participations p WHERE p.client_id = c.id) "
                    "FROM clients c WHERE c.referred_by = ? ORDER BY c.created",
                    {req.clientId})) {
    bool played = c.Int(4) != 0;
    // dateTime: the time until which a reminder may be sent; in the past while resting.
    int64_t until = c.Int(2) + kReminderWindow;
    // One second ago is enough to read as past, and min keeps a deadline that ended earlier. A
    // player who signed up 2 days ago and has not played gets a date 5 days ahead, then one second
    // ago for the day after a reminder.
    if (played || now - c.Int(3) < kReminderRest) until = std::min<int64_t>(until, now - 1);
    list.push_back({{"idUser", c.Str(0)},
                    {"nickName", c.Str(1)},
                    {"state", played ? 2 : 1},
                    {"dateTime", IsoTime(until)}});
  }
  return Json(list);
}

// The lookup requires the caller to be the referrer, so an unknown id and somebody else's referred
// player get the same 404.
Reply Remind(Context& ctx, Request& req) {
  std::string id = Trimmed(req.body);
  auto c = ctx.db.One(
      "SELECT email, nickname, last_reminder, created, EXISTS (SELECT 1 FROM participations p "
      "WHERE p.client_id = clients.id) FROM clients WHERE id = ? AND referred_by = ?",
      {id, req.clientId});
  if (!c) return Error(404, "Not one of your referred players");
  // The list offers a reminder only to a player who has not played, within a week of signing
  // up: a request outside that is refused, not mailed.
  if (c->Int(4) != 0) return Error(409, "This player has already played a first game");
  if (ctx.Now() - c->Int(3) > kReminderWindow)
    return Error(409, "Reminders end a week after the sign-up");
  if (ctx.Now() - c->Int(2) < kReminderRest)
    return Error(409, "A reminder was sent less than a day ago");
  auto me = ctx.db.One("SELECT nickname FROM clients WHERE id = ?", {req.clientId});
  ctx.Mail(
      c->Str(0), "Your first Kivo game is waiting",
      (me ? me->Str(0) : std::string("A friend")) + " reminds you to play your first game on Kivo.",
      "");
  // Starts the day's rest that this handler and Referred both measure.
  ctx.db.Exec("UPDATE clients SET last_reminder = ? WHERE id = ?", {ctx.Now(), id});
  return Text("Reminder sent");
}

// The body is the bare tier id. A repeated claim is refused before the referrals are counted, so
// it gets 409 whatever the count is now.
Reply Claim(Context& ctx, Request& req) {
  std::string tier = Trimmed(req.body);
  auto t = ctx.db.One("SELECT coins, requirement FROM referral_tiers WHERE id = ?", {tier});
  if (!t) return Error(404, "Unknown reward tier");
  if (ctx.db.One("SELECT 1 FROM referral_claims WHERE client_id = ? AND tier_id = ?",
                 {req.clientId, tier}))
    return Error(409, "Reward already claimed");
  if (ActiveReferrals(ctx, req.clientId) < t->Int(1))
    return Error(400, "Not enough referred players yet");
  // This row is what the duplicate check above and the CLAIMED status in Tiers look for. Without
  // it the same tier could be credited again.
  ctx.db.Exec("INSERT INTO referral_claims (client_id, tier_id, ts) VALUES (?, ?, ?)",
              {req.clientId, tier, ctx.Now()});
  Move(ctx, req.clientId, "COIN", t->Int(0), "Referral reward");
  return Json(ClientRecord(ctx, req.clientId));
}

// The attempts of one game, refilled once the refill date has passed.
json MiniGameJson(Context& ctx, const std::string& clientId, const MiniGame& g) {
  int64_t now = ctx.Now();
  auto row = ctx.db.One("SELECT attempts, refresh FROM minigames WHERE client_id = ? AND name = ?",
                        {clientId, g.name});
  // No row means the first use of this game. A refill sets the full number and does not add to
  // what is left, so unused attempts do not pile up. The replacement relies on client and name
  // being the table's key.
  if (!row || row->Int(1) <= now) {
    ctx.db.Exec(
        "INSERT OR REPLACE INTO minigames (client_id, name, attempts, refresh) VALUES (?, ?, ?, ?)",
        {clientId, g.name, g.attempts, now + kRefillPeriod});
    // Read back so that the reply below has a row on both paths and shows the stored values.
    row = ctx.db.One("SELECT attempts, refresh FROM minigames WHERE client_id = ? AND name = ?",
                     {clientId, g.name});
  }
  auto bal = ctx.db.One("SELECT balance_point FROM clients WHERE id = ?", {clientId});
  return {{"miniGameName", g.name},
          {"numberOfAttempts", row->Int(0)},
          {"refreshDate", IsoTime(row->Int(1))},
          {"balancePoint", bal ? bal->Int(0) : 0}};
}

Reply MiniGames(Context& ctx, Request& req) {
  json list = json::array();
  for (const MiniGame& g : ctx.tables->miniGames)
    list.push_back(MiniGameJson(ctx, req.clientId, g));
  return Json(list);
}

// {"miniGameName":"...","priceWon":N}: one attempt used, the prize credited in its currency
// when the game's table can draw it.
Reply Attempt(Context& ctx, Request& req) {
  Reply err;
  auto body = BodyObject(req, err);
  if (!body) return err;
  std::string name;
  // Left unset: it is read only after GetInt has succeeded, because a failure returns first.
  long long prize;
  if (!GetString(*body, "miniGameName", name) || !GetInt(*body, "priceWon", prize))
    return Error(400, "miniGameName and priceWon are required");
  const MiniGame* g = ctx.tables->Game(name);
  if (!g) return Error(400, "miniGameName must be \"Kivo Wheel\" or \"Scratch and win\"");
  // Game and prize are checked before an attempt is spent, so a refused report costs the player
  // nothing.
  const Prize* won = g->Drawable(prize);
  if (!won) return Error(400, "priceWon is no prize of this game");
  // Called for its effect as much as for its value: it creates or refills the row, so that a due
  // refill counts before the test and the UPDATE below has a row to change.
  json state = MiniGameJson(ctx, req.clientId, *g);
  if (state["numberOfAttempts"].get<long long>() <= 0) return Error(409, "No attempts left");
  ctx.db.Exec("UPDATE minigames SET attempts = attempts - 1 WHERE client_id = ? AND name = ?",
              {req.clientId, name});
  // A NONE prize still uses up the attempt but moves no balance.
  if (won->currency != "NONE") {
    Move(ctx, req.clientId, won->currency, won->amount, name + " prize");
    // The wheel's ticket piece is also asked for by a ticket request when its pop-up closes:
    // that request is an echo.
    if (won->currency == "TICKET" && name == "Kivo Wheel")
      AddEcho(ctx, req.clientId, "TICKET", "add", won->amount, "wheel_prize");
  }
  // Built a second time because the earlier state was taken before the attempt was subtracted.
  return Json(MiniGameJson(ctx, req.clientId, *g));
}

Reply Refill(Context& ctx, Request& req) {
  if (req.params[0] != req.clientId) return Error(403, "Forbidden: the path names another client");
  const MiniGame* g = ctx.tables->Game(Trimmed(req.body));
  if (!g) return Error(400, "the body must be \"Kivo Wheel\" or \"Scratch and win\"");
  // The negative amount makes this a spend. It comes before the attempts are written, so a refused
  // spend leaves them as they were.
  if (!Move(ctx, req.clientId, "COIN", -g->refillCost, g->name + " refill"))
    return Error(400, "Not enough coins");
  // The scratch cards' refill is also spent by the client through its journal.
  if (g->name == "Scratch and win")
    AddEcho(ctx, req.clientId, "COIN", "sub", g->refillCost, "Scratch Reset");
  // Sets the full number again and restarts the 24 hours from now, so buying a refill early also
  // pushes back the next free one.
  ctx.db.Exec(
      "INSERT OR REPLACE INTO minigames (client_id, name, attempts, refresh) VALUES (?, ?, ?, ?)",
      {req.clientId, g->name, g->attempts, ctx.Now() + kRefillPeriod});
  return Json(MiniGameJson(ctx, req.clientId, *g));
}

}  // namespace

// Add returns the stored route, and the settings chained to it mark what the method alone does not
// tell, such as the ledger entry or a GET that writes. The bare bodies named in the summaries are
// read through Trimmed, not BodyObject.
void RegisterRewards(Router& r) {
  r.Add("GET", "/app/referralReward", Auth::Bearer,
        "referral reward tiers with the player's status", Tiers);
  r.Add("GET", "/app/client/referralList", Auth::Bearer,
        "players who signed up with the player's code", Referred);
  r.Add("POST", "/app/client/reminder", Auth::Bearer,
        "remind a referred player (bare body: idUser)", Remind);
  r.Add("PUT", "/app/client/claimReferralReward", Auth::Bearer,
        "claim a tier once (bare body: tier id)", Claim)
      .ledger = "referral";
  r.Add("GET", "/app/minigame", Auth::Bearer, "attempts of the wheel and the scratch cards",
        MiniGames)
      .writes = true;  // the day's attempts are refilled when read
  r.Add("PUT", "/app/minigame", Auth::Bearer, "report an attempt and its prize", Attempt).ledger =
      "prize";
  r.Add("PUT", "/app/minigame/refresh/([^/]*)", Auth::Bearer,
        "buy a refill (bare body: the game's name)", Refill)
      .ledger = "refill";
}

}  // namespace kivo::server
