// The daily-reward calendar: 28 days of coins (the designer's daily_rewards.json, which the
// calendar screen reads too), one claim per server day (the server's clock,
// which /dev/clock moves), credited here and entered in the player's history. A missed day does
// not set the calendar back; the claim after day 28 starts again at day 1.
#include "server/context.h"
#include "server/tables.h"

namespace kivo::server {

namespace {

// Shows the reward calendar and pays out one day of it. Both handlers make the table first, load
// the player's row into a State and answer through StateJson; Claim also credits the balance,
// records the movement and stores the next day. A player without a row stands at day 1 with
// nothing claimed.
constexpr int kDays = kDailyRewardDays;
constexpr int64_t kDaySeconds = 24 * 3600;

// Days count from 1 and the list from 0, so day 1 reads amounts[0]. Missing tables or a list
// shorter than the calendar give 0 instead of an error.
long long Amount(const Context& ctx, int day) {
  if (!ctx.tables) return 0;
  const std::vector<long long>& amounts = ctx.tables->dailyRewards;
  return day >= 1 && static_cast<size_t>(day) <= amounts.size()
             ? amounts[static_cast<size_t>(day - 1)]
             : 0;
}

void EnsureTable(Context& ctx) {
  ctx.db.Exec(
      "CREATE TABLE IF NOT EXISTS daily_rewards (client_id TEXT PRIMARY KEY, next_day INTEGER NOT "
      "NULL, last_claim_day INTEGER NOT NULL, last_claim INTEGER NOT NULL)");
}

// Rounds down rather than towards zero, as an offset can move the clock before 1970: now = -1
// gives (-1 - 86400 + 1) / 86400 = -1, where plain division would give day 0.
int64_t Today(Context& ctx) {
  int64_t now = ctx.Now();
  return now >= 0 ? now / kDaySeconds : (now - kDaySeconds + 1) / kDaySeconds;
}

struct State {
  int nextDay = 1;
  int64_t lastClaimDay = -1;
  int64_t lastClaim = 0;
  bool claimed = false;
};

State Read(Context& ctx, const std::string& clientId) {
  State s;
  auto row = ctx.db.One(
      "SELECT next_day, last_claim_day, last_claim FROM daily_rewards WHERE client_id = ?",
      {clientId});
  if (row) {
    s.nextDay = static_cast<int>(row->Int(0));
    s.lastClaimDay = row->Int(1);
    s.lastClaim = row->Int(2);
    s.claimed = true;
  }
  // A stored day outside the calendar restarts it at day 1 rather than reaching Amount or the
  // answer.
  if (s.nextDay < 1 || s.nextDay > kDays) s.nextDay = 1;
  return s;
}

json StateJson(Context& ctx, const State& s) {
  json amounts = json::array();
  for (int d = 1; d <= kDays; ++d) amounts.push_back(Amount(ctx, d));
  // Tests for a different day, not a later one, as Claim does: a clock moved back a day makes the
  // reward claimable again.
  bool claimable = s.lastClaimDay != Today(ctx);
  // Weeks count from 1: day 7 gives 6 / 7 + 1 = 1, day 8 gives 7 / 7 + 1 = 2.
  return {{"day", s.nextDay},
          {"week", (s.nextDay - 1) / 7 + 1},
          {"claimable", claimable},
          {"today", IsoTime(Today(ctx) * kDaySeconds).substr(0, 10)},
          {"lastClaim", s.claimed ? json(IsoTime(s.lastClaim)) : json(nullptr)},
          {"amounts", amounts}};
}

Reply GetState(Context& ctx, Request& req) {
  EnsureTable(ctx);
  return Json(StateJson(ctx, Read(ctx, req.clientId)));
}

Reply Claim(Context& ctx, Request& req) {
  EnsureTable(ctx);
  State s = Read(ctx, req.clientId);
  // Read once, so that the check below and the day stored at the end agree even when midnight
  // passes in between.
  const int64_t today = Today(ctx);
  if (s.lastClaimDay == today) return Error(409, "Today's reward was claimed already");
  const int day = s.nextDay;
  const long long amount = Amount(ctx, day);
  // Must come before the writes: an UPDATE that matches no client is no error, so the claim would
  // otherwise go on.
  if (!ctx.db.One("SELECT 1 FROM clients WHERE id = ?", {req.clientId}))
    return Error(404, "Unknown client");
  ctx.db.Exec("UPDATE clients SET balance_point = balance_point + ? WHERE id = ?",
              {amount, req.clientId});
  ctx.db.Exec(
      "INSERT INTO movements (client_id, ts, currency, amount, type, description) VALUES (?, ?, ?, "
      "?, ?, ?)",
      {req.clientId, ctx.Now(), std::string("COIN"), amount, std::string("ADD_COINS"),
       "Daily reward, day " + std::to_string(day)});
  // Wraps after the last day: 27 % 28 + 1 = 28, then 28 % 28 + 1 = 1.
  s.nextDay = day % kDays + 1;
  s.lastClaimDay = today;
  s.lastClaim = ctx.Now();
  s.claimed = true;
  ctx.db.Exec(
      "INSERT INTO daily_rewards (client_id, next_day, last_claim_day, last_claim) VALUES (?, ?, "
      "?, ?) ON CONFLICT(client_id) DO UPDATE SET next_day = excluded.next_day, last_claim_day = "
      "excluded.last_claim_day, last_claim = excluded.last_claim",
      {req.clientId, static_cast<long long>(s.nextDay), today, s.lastClaim});
  auto bal = ctx.db.One("SELECT balance_point FROM clients WHERE id = ?", {req.clientId});
  // The state has moved on by now, so "day" is the next day to claim; the day just paid goes into
  // "claimedDay".
  json answer = StateJson(ctx, s);
  answer["claimedDay"] = day;
  answer["amount"] = amount;
  answer["balancePoint"] = bal ? bal->Int(0) : 0;
  return Json(answer);
}

}  // namespace

void RegisterDailyRewards(Router& r) {
  r.Add("GET", "/app/daily-rewards", Auth::Bearer,
        "the daily-reward calendar: the day to claim, whether today is claimable, the amounts",
        GetState)
      .writes = true;  // its table is made on first use
  r.Add("PUT", "/app/daily-rewards/claim", Auth::Bearer,
        "claims today's reward: coins credited, one claim per server day", Claim)
      .ledger = "daily-reward";
}

}  // namespace kivo::server
