/*
 * Reads a game's prize table from JSON, checks it and draws prizes by weight. LoadMiniGamePrizes
 * picks the file by game and passes its text to ParseMiniGamePrizes, which returns a table only if
 * its checks all hold and otherwise puts the first reason in error. Draw then scales a random
 * number to the sum of weights and leaves the choice to PickByDraw, whose result is an index into
 * prizes.
 */
#include "rooms/mini_game_prizes.h"

#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/runtime/random.h"

namespace kivo {

namespace {

// Accepts JSON integers alone, so 5.0 is refused, and compares as long long before narrowing, so a
// large value is not cut down into range. On failure out keeps its value.
bool WholeAt(const nlohmann::json& obj, const char* key, int min, int max, int& out) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number_integer()) return false;
  long long v = it->get<long long>();
  if (v < min || v > max) return false;
  out = static_cast<int>(v);
  return true;
}

std::optional<ParticipationMethod> CurrencyOf(const std::string& text) {
  if (text == "COIN") return ParticipationMethod::KivoCoins;
  if (text == "TICKET") return ParticipationMethod::KivoTickets;
  if (text == "NONE") return ParticipationMethod::none;
  return std::nullopt;
}

}  // namespace

std::string_view MiniGameName(MiniGameType type) {
  return type == MiniGameType::KivoWheel ? "Kivo Wheel" : "Scratch and win";
}

int MiniGamePrizes::PickByDraw(double draw) const {
  double running = 0;
  int lastPositive = -1;
  for (size_t i = 0; i < prizes.size(); ++i) {
    // Written as a negation so that NaN is skipped like 0 and negative weights.
    if (!(prizes[i].weight > 0)) continue;
    lastPositive = static_cast<int>(i);
    running += prizes[i].weight;
    // Strictly greater: with weights 1, 0, 3 a draw of 0.5 takes index 0, while a draw of 1 passes
    // it and takes index 2.
    if (running > draw) return lastPositive;
  }
  // Only rounding of a draw just below the sum gets here.
  return lastPositive;
}

int MiniGamePrizes::Draw(RandomStream& random) const {
  double sum = 0;
  // Adds the same weights in the same order as PickByDraw, so both arrive at the same sum. With no
  // positive weight the draw is 0 and the result -1.
  for (const MiniGamePrize& p : prizes) sum += p.weight > 0 ? p.weight : 0;
  // 53 random bits: a number in [0, 1), never 1.
  double u = static_cast<double>(random.NextU64() >> 11) * (1.0 / 9007199254740992.0);
  return PickByDraw(u * sum);
}

std::optional<MiniGamePrizes> ParseMiniGamePrizes(std::string_view text, MiniGameType type,
                                                  std::string& error) {
  std::string name(MiniGameName(type));
  auto fail = [&](std::string why) {
    error = name + ": " + why;
    return std::nullopt;
  };
  // With exceptions off, malformed text gives a discarded value, which is no object, so the next
  // check covers both cases.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (!doc.is_object()) return fail("the table is not a JSON object");
  MiniGamePrizes table;
  auto n = doc.find("miniGameName");
  if (n == doc.end() || !n->is_string() || n->get<std::string>() != name)
    return fail("miniGameName must be \"" + name + "\"");
  table.miniGameName = name;
  if (!WholeAt(doc, "numberOfAttempts", 1, 100, table.numberOfAttempts))
    return fail("numberOfAttempts must be a whole number from 1 to 100");
  if (!WholeAt(doc, "refillCost", 1, 100000000, table.refillCost))
    return fail("refillCost must be a whole number of coins above 0");
  auto list = doc.find("prizes");
  if (list == doc.end() || !list->is_array() || list->empty())
    return fail("a non-empty prizes list is expected");
  std::map<int, ParticipationMethod> currencyOfAmount;
  double sum = 0;
  for (size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& p = (*list)[i];
    std::string at = "prizes[" + std::to_string(i) + "]";
    MiniGamePrize prize;
    if (!p.is_object() || !WholeAt(p, "amount", 0, 100000000, prize.amount))
      return fail(at + ".amount must be a whole number of 0 or more");
    auto c = p.find("currency");
    auto currency =
        c != p.end() && c->is_string() ? CurrencyOf(c->get<std::string>()) : std::nullopt;
    // A report carries the amount alone: a kind of prize other than coins or tickets could
    // not be told apart from them.
    if (!currency) return fail(at + ".currency must be COIN, TICKET or NONE");
    prize.currency = *currency;
    auto w = p.find("weight");
    // The type is tested first because reading a double from, say, a JSON string would throw.
    if (w == p.end() || !w->is_number() || !std::isfinite(w->get<double>()) || w->get<double>() < 0)
      return fail(at + ".weight must be a number of 0 or more");
    prize.weight = w->get<double>();
    // Both sides must agree: NONE with 0 and COIN with 20 pass, COIN with 0 and NONE with 20 fail.
    if ((prize.currency == ParticipationMethod::none) != (prize.amount == 0))
      return fail(at + ": an amount of 0 is no prize (NONE), and NONE has the amount 0");
    // emplace keeps the first currency seen for an amount: 50 COIN twice passes, 50 COIN followed
    // by 50 TICKET fails.
    auto [seen, fresh] = currencyOfAmount.emplace(prize.amount, prize.currency);
    if (!fresh && seen->second != prize.currency)
      return fail("the amount " + std::to_string(prize.amount) + " stands in two currencies");
    sum += prize.weight;
    table.prizes.push_back(prize);
  }
  if (!(sum > 0)) return fail("at least one prize needs a weight above 0");
  return table;
}

std::optional<MiniGamePrizes> LoadMiniGamePrizes(const std::string& assetsDir, MiniGameType type,
                                                 std::string& error) {
  std::string path =
      assetsDir + (type == MiniGameType::KivoWheel ? "/data/wheel.json" : "/data/scratch.json");
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  auto table = ParseMiniGamePrizes(text.str(), type, error);
  // Parse reasons name the game but not the file, so the path is added here.
  if (!table) error += " (" + path + ")";
  return table;
}

RewardTypes RewardTypeOf(ParticipationMethod currency) {
  return currency == ParticipationMethod::KivoTickets ? RewardTypes::ticket : RewardTypes::coin;
}

std::string PrizePicture(ParticipationMethod currency) {
  switch (currency) {
    case ParticipationMethod::KivoCoins:
      return "sprites/coin.png";
    case ParticipationMethod::KivoTickets:
      return "sprites/ticket.png";
    case ParticipationMethod::none:
      break;
  }
  return "sprites/star.png";
}

}  // namespace kivo
