/*
 * Turns the JSON text of the money data files into checked tables and answers look-ups on them.
 * LoadTables reads four files, hands their texts to ParseTables, which runs one parser per text,
 * and then adds the daily rewards. The parsers share one convention: a failure writes its reason
 * into error and returns nullopt, and the caller stops there, so LoadTables yields a complete set
 * or nothing. The look-ups rely on rules enforced while parsing, such as one pack per price and
 * one currency per prize amount.
 */
#include "server/tables.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "server/router.h"

namespace kivo::server {

namespace {

// Accepts a whole number from min to 100000000. The upper bound also keeps later arithmetic small:
// 100 attempts times a prize of 100000000 is 10^10, which fits in a long long.
bool Whole(const json& obj, const char* key, long long& out, long long min) {
  return GetInt(obj, key, out) && out >= min && out <= 100000000;
}

// The error returns use the comma operator: the message is assigned to error first, then nullopt
// becomes the result. One bad pack rejects the whole list.
std::optional<std::vector<ConversionPack>> Conversions(const std::string& text,
                                                       std::string& error) {
  auto doc = ParseJson(text);
  // The is_object test has to come first, because indexing another kind of value by key throws. On
  // an object, a missing "packs" reads as null and so fails the is_array test.
  if (!doc || !doc->is_object() || !(*doc)["packs"].is_array() || (*doc)["packs"].empty())
    return error = "conversion packs: a non-empty \"packs\" list is expected", std::nullopt;
  std::vector<ConversionPack> packs;
  for (const json& p : (*doc)["packs"]) {
    ConversionPack pack;
    long long type = 0;
    if (!p.is_object() || !Whole(p, "amountBeforeConversion", pack.tickets, 1) ||
        !Whole(p, "amountAfterConversion", pack.coins, 1) || !GetInt(p, "MoneyType", type))
      return error = "conversion packs: each pack needs positive amounts and a MoneyType",
             std::nullopt;
    // The conversion route takes tickets and gives coins (MoneyType 1, paid in tickets).
    if (type != 1)
      return error = "conversion packs: only ticket-to-coin packs (MoneyType 1) exist",
             std::nullopt;
    packs.push_back(pack);
  }
  return packs;
}

// Prices are compared with the packs already accepted, so the second of two packs at 5000 millimes
// is the one that triggers the error. CoinPackAt depends on this uniqueness.
std::optional<std::vector<CoinPack>> CoinPacks(const std::string& text, std::string& error) {
  auto doc = ParseJson(text);
  if (!doc || !doc->is_object() || !(*doc)["packs"].is_array() || (*doc)["packs"].empty())
    return error = "coin packs: a non-empty \"packs\" list is expected", std::nullopt;
  std::vector<CoinPack> packs;
  for (const json& p : (*doc)["packs"]) {
    CoinPack pack;
    if (!p.is_object() || !Whole(p, "costEnMillimes", pack.millimes, 1) ||
        !Whole(p, "amountToGet", pack.coins, 1))
      return error = "coin packs: each pack needs a positive costEnMillimes and amountToGet",
             std::nullopt;
    for (const CoinPack& other : packs) {
      // A payment names only its price: one price must mean one pack.
      if (other.millimes == pack.millimes)
        return error = "coin packs: two packs at " + std::to_string(pack.millimes) + " millimes",
               std::nullopt;
    }
    packs.push_back(pack);
  }
  return packs;
}

// The name inside the text must equal the name passed in, so swapping the wheel and scratch texts
// is refused instead of loading one game's prizes as the other's.
std::optional<MiniGame> Game(const std::string& text, const char* name, std::string& error) {
  std::string what = std::string(name) + ": ";
  auto doc = ParseJson(text);
  MiniGame game;
  long long attempts = 0;
  if (!doc || !doc->is_object() || !GetString(*doc, "miniGameName", game.name) ||
      game.name != name || !Whole(*doc, "numberOfAttempts", attempts, 1) || attempts > 100 ||
      !Whole(*doc, "refillCost", game.refillCost, 1) || !(*doc)["prizes"].is_array() ||
      (*doc)["prizes"].empty())
    return error =
               what + "miniGameName, numberOfAttempts, refillCost and a prizes list are expected",
           std::nullopt;
  // The narrowing cannot lose anything: the test above has limited attempts to 1 to 100.
  game.attempts = static_cast<int>(attempts);
  long long bestCoins = 0;
  for (const json& p : (*doc)["prizes"]) {
    Prize prize;
    // For an entry that is not an object the iterator is a mere placeholder. The condition below
    // tests is_object first and so never compares it with p.end().
    auto weight = p.is_object() ? p.find("weight") : json::const_iterator();
    if (!p.is_object() || !Whole(p, "amount", prize.amount, 0) ||
        !GetString(p, "currency", prize.currency) || weight == p.end() || !weight->is_number() ||
        weight->get<double>() < 0)
      return error = what + "each prize needs an amount, a currency and a weight of 0 or more",
             std::nullopt;
    prize.weight = weight->get<double>();
    if (prize.currency != "COIN" && prize.currency != "TICKET" && prize.currency != "NONE")
      return error = what + "a prize's currency is COIN, TICKET or NONE", std::nullopt;
    // Both sides must agree: 0 with COIN fails, and so does 10 with NONE.
    if ((prize.currency == "NONE") != (prize.amount == 0))
      return error = what + "an amount of 0 is no prize (NONE), and NONE has the amount 0",
             std::nullopt;
    // The report names the amount only: one amount must mean one currency.
    for (const Prize& other : game.prizes) {
      // The same amount may appear twice in one currency, for example two COIN prizes of 50 with
      // different weights; 50 COIN beside 50 TICKET is refused.
      if (other.amount == prize.amount && other.currency != prize.currency)
        return error =
                   what + "the amount " + std::to_string(prize.amount) + " is in two currencies",
               std::nullopt;
    }
    // Prizes of weight 0 cannot be drawn and ticket prizes are not coins, so neither raises the
    // limit. With 3 attempts and a best coin prize of 50, a refill price of 150 is refused and 151
    // passes.
    if (prize.currency == "COIN" && prize.weight > 0) bestCoins = std::max(bestCoins, prize.amount);
    game.prizes.push_back(prize);
  }
  // A refill must cost more than its attempts can win in coins, or refills mint money.
  if (game.refillCost <= attempts * bestCoins)
    return error = what + "the refill price must be above the attempts times the best coin prize",
           std::nullopt;
  return game;
}

std::optional<std::string> ReadFile(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return error = "cannot read " + path, std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

// A listed prize of weight 0 gives null, just like an unknown amount. The pointer refers into
// prizes, so it holds only while that vector is alive and unchanged.
const Prize* MiniGame::Drawable(long long amount) const {
  for (const Prize& p : prizes) {
    if (p.amount == amount && p.weight > 0) return &p;
  }
  return nullptr;
}

// Both numbers must match one pack; nothing is scaled. With a single pack of 10 tickets for 100
// coins, asking for 20 and 200 gives null.
const ConversionPack* Tables::Conversion(long long tickets, long long coins) const {
  for (const ConversionPack& p : conversions) {
    if (p.tickets == tickets && p.coins == coins) return &p;
  }
  return nullptr;
}

// Returning the first match is enough, since CoinPacks refuses two packs at one price.
const CoinPack* Tables::CoinPackAt(long long millimes) const {
  for (const CoinPack& p : coinPacks) {
    if (p.millimes == millimes) return &p;
  }
  return nullptr;
}

const MiniGame* Tables::Game(const std::string& name) const {
  for (const MiniGame& g : miniGames) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

// Checks run in argument order and stop at the first failure, so error describes that one alone.
// The result has an empty dailyRewards, which LoadTables fills in.
std::optional<Tables> ParseTables(const std::string& conversions, const std::string& coinPacks,
                                  const std::string& wheel, const std::string& scratch,
                                  std::string& error) {
  Tables tables;
  auto c = Conversions(conversions, error);
  if (!c) return std::nullopt;
  auto p = CoinPacks(coinPacks, error);
  if (!p) return std::nullopt;
  auto w = Game(wheel, "Kivo Wheel", error);
  if (!w) return std::nullopt;
  auto s = Game(scratch, "Scratch and win", error);
  if (!s) return std::nullopt;
  tables.conversions = std::move(*c);
  tables.coinPacks = std::move(*p);
  tables.miniGames = {std::move(*w), std::move(*s)};
  return tables;
}

std::optional<std::vector<long long>> ParseDailyRewards(const std::string& text,
                                                        std::string& error) {
  // With exceptions turned off, malformed text gives a discarded value. It is not an object, so it
  // ends in the same error as a missing "amounts" list.
  json v = json::parse(text, nullptr, false);
  auto a = v.is_object() ? v.find("amounts") : v.end();
  if (a == v.end() || !a->is_array() || a->size() != kDailyRewardDays) {
    error = "daily_rewards.json: amounts must list " + std::to_string(kDailyRewardDays) + " days";
    return std::nullopt;
  }
  std::vector<long long> amounts;
  for (const json& n : *a) {
    // The test is on the stored JSON type, so 5.0 is refused although its value is whole.
    if (!n.is_number_integer() || n.get<long long>() < 0) {
      error = "daily_rewards.json: every amount is a whole number of coins, 0 or more";
      return std::nullopt;
    }
    amounts.push_back(n.get<long long>());
  }
  return amounts;
}

std::optional<Tables> LoadTables(const std::string& dir, std::string& error) {
  std::string texts[4];
  // The order must match the parameters of ParseTables, because the texts are passed on by index.
  const char* names[4] = {"conversion_packs.json", "coin_packs.json", "wheel.json", "scratch.json"};
  for (int i = 0; i < 4; ++i) {
    auto text = ReadFile(dir + "/" + names[i], error);
    if (!text) return std::nullopt;
    texts[i] = std::move(*text);
  }
  auto tables = ParseTables(texts[0], texts[1], texts[2], texts[3], error);
  // The daily rewards are read only once the other tables have passed. If they fail, the finished
  // tables are dropped, so no caller receives tables without a calendar.
  if (tables) {
    auto daily = ReadFile(dir + "/daily_rewards.json", error);
    auto amounts = daily ? ParseDailyRewards(*daily, error) : std::nullopt;
    if (amounts)
      tables->dailyRewards = std::move(*amounts);
    else
      tables.reset();
  }
  if (!tables) error += " (" + dir + ")";
  return tables;
}

}  // namespace kivo::server
