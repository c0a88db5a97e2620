/*
 * Keeps a reward calendar in step with the backend. Load and SendClaim both turn an answer into a
 * CalendarState through ParseState and pass it to Show, which stores it in `state_` and draws the
 * week that WeekOf works out. Claim relies on that stored state, so it does nothing until an
 * answer has been shown. A successful claim also updates the coin balance in memory, in the store
 * and on the counters.
 */
#include "games/tap/reward_manager.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/api.h"
#include "core/counter.h"
#include "core/endpoints.h"
#include "core/object_search.h"
#include "core/request_guard.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "rooms/money_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(RewardManager)

namespace {

// Four weeks of seven days. The amounts file must have exactly this many entries, and a day
// outside 1 to 28 is rejected.
constexpr int kDays = 28;
constexpr std::string_view kChannel = "daily-reward";

void SetChildText(Object& o, std::string_view child, const std::string& text) {
  Object* c = FindChildByName(o, child);
  if (auto* label = c ? c->GetComponent<ui::Label>() : nullptr) label->SetText(text);
}

void SetChildActive(Object& o, std::string_view child, bool active) {
  if (Object* c = FindChildByName(o, child)) c->SetActive(active);
}

}  // namespace

std::string RewardManager::DidLoadLayout() {
  // Seven matches the marks of a Week, which Show pairs with the day objects by index.
  if (days.size() != 7) return "the calendar shows a week: days must name seven objects";
  for (auto& d : days)
    if (!d) return "a day reference of the calendar names no object";
  return {};
}

void RewardManager::Start() {
  // Read before the first request so that Show already has the file's amounts when the answer
  // arrives.
  amounts_ = LoadAmounts(world().assetsDir());
  Refresh();
}

std::optional<std::vector<long long>> RewardManager::LoadAmounts(const std::string& assetsDir) {
  const std::string path = assetsDir + "/data/daily_rewards.json";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A file that does not open leaves the text empty; that fails to parse, so it ends in the same
  // warning as a malformed one.
  if (in) text << in.rdbuf();
  auto v = nlohmann::json::parse(text.str(), nullptr, false);
  auto a = v.is_object() ? v.find("amounts") : v.end();
  if (a == v.end() || !a->is_array() || a->size() != kDays) {
    log::Warning("The daily-reward amounts did not read: " + path);
    return std::nullopt;
  }
  std::vector<long long> amounts;
  // An entry that is not an integer becomes 0 instead of being skipped, which would shift the
  // later amounts onto the wrong days.
  for (const auto& n : *a) amounts.push_back(n.is_number_integer() ? n.get<long long>() : 0);
  return amounts;
}

void RewardManager::Refresh() {
  StartTask(Load());
}

Task<> RewardManager::Load() {
  ApiText answer = co_await Api::GetDataAsync(Address(endpoints::kDailyRewards));
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    co_return;
  }
  if (auto s = ParseState(*answer)) {
    Show(*s);
  } else {
    log::Error("The daily-reward calendar did not read: " + *answer);
  }
}

void RewardManager::Claim() {
  // `state_` is empty until the first answer has been read, so an early tap sends nothing.
  if (!state_ || !state_->claimable) return;
  StartTask(SendClaim());
}

Task<> RewardManager::SendClaim() {
  // The hold stays in scope until the task ends, through the request and also the reload after a
  // refusal. A claim that gets no hold ends here without sending.
  auto hold = RequestGuard::TryTake(kChannel);
  if (!hold) co_return;
  ApiText answer = co_await Api::PutAsync(Address(endpoints::kDailyRewardClaim), "{}");
  if (!answer) {
    // Refused (claimed already today) or not delivered: show what the backend holds.
    log::Warning("The daily reward was not claimed.");
    co_await Load();
    co_return;
  }
  auto v = nlohmann::json::parse(*answer, nullptr, false);
  auto balance = v.is_object() ? v.find("balancePoint") : v.end();
  // The balance and the calendar are read separately from the same answer, so one can take effect
  // when the other is absent.
  if (balance != v.end() && balance->is_number_integer()) {
    MoneyManager::coins = balance->get<int>();
    if (LocalStore* store = LocalStore::Current()) {
      store->SetInt(keys::kKivocoins, MoneyManager::coins);
      store->Save();
    }
    Counters::Show(Counters::kCoinsTag, MoneyManager::coins);
  }
  // An answer without a readable calendar leaves the shown week and `state_` as they were.
  if (auto s = ParseState(*answer)) Show(*s);
}

std::optional<RewardManager::CalendarState> RewardManager::ParseState(std::string_view answer) {
  auto v = nlohmann::json::parse(answer, nullptr, false);
  if (!v.is_object()) return std::nullopt;
  auto day = v.find("day");
  auto claimable = v.find("claimable");
  if (day == v.end() || !day->is_number_integer() || claimable == v.end() ||
      !claimable->is_boolean())
    return std::nullopt;
  CalendarState s;
  s.day = day->get<int>();
  // WeekOf and Show compute the week and the amount index from this day without checking it again.
  if (s.day < 1 || s.day > kDays) return std::nullopt;
  s.claimable = claimable->get<bool>();
  if (auto a = v.find("amounts"); a != v.end() && a->is_array())
    for (const auto& n : *a) s.amounts.push_back(n.is_number_integer() ? n.get<long long>() : 0);
  return s;
}

RewardManager::Week RewardManager::WeekOf(const CalendarState& state) {
  // Once today's claim is made the day to claim is tomorrow's: the week shown stays that of
  // the day just claimed (day 28 when the calendar has wrapped to day 1).
  const int claimedUpTo = state.day - 1 == 0 && !state.claimable ? kDays : state.day - 1;
  // With day 8 and nothing claimable, days up to 7 are claimed, so week 1 is shown fully checked.
  // Once day 8 is claimable the week becomes (8 - 1) / 7 + 1 = 2, starting at day 8.
  const int shown = state.claimable ? state.day : claimedUpTo;
  Week w;
  w.week = (shown - 1) / 7 + 1;
  w.firstDay = (w.week - 1) * 7 + 1;
  for (int i = 0; i < 7; ++i) {
    const int d = w.firstDay + i;
    // Check is tested first and covers the claimed days. The day to claim is Active only while
    // claimable; after a claim, tomorrow's day stays Off if it falls in the shown week.
    w.marks[static_cast<size_t>(i)] = d <= claimedUpTo                    ? Mark::Check
                                      : d == state.day && state.claimable ? Mark::Active
                                                                          : Mark::Off;
  }
  return w;
}

void RewardManager::Show(const CalendarState& shown) {
  CalendarState state = shown;
  // The file's amounts replace those of the answer, which serve only when the file did not read.
  if (amounts_) state.amounts = *amounts_;
  // Stored with the replaced amounts, so state() returns what is on the screen, and Claim tests
  // this copy.
  state_ = state;
  const Week w = WeekOf(state);
  if (weekText) weekText->SetText(std::to_string(w.week));
  for (size_t i = 0; i < days.size() && i < 7; ++i) {
    if (!days[i]) continue;
    Object& o = *days[i];
    const int d = w.firstDay + static_cast<int>(i);
    SetChildText(o, "Number", std::to_string(d));
    const size_t at = static_cast<size_t>(d - 1);
    // A day beyond the end of a short amounts list gets an empty label, which also clears any
    // earlier text.
    SetChildText(o, "Amount", at < state.amounts.size() ? std::to_string(state.amounts[at]) : "");
    SetChildActive(o, "OFF", w.marks[i] == Mark::Off);
    SetChildActive(o, "Active", w.marks[i] == Mark::Active);
    SetChildActive(o, "Check", w.marks[i] == Mark::Check);
  }
  if (claimButton) claimButton->SetInteractable(state.claimable);
  if (claimedNotice) claimedNotice->SetActive(!state.claimable);
}

}  // namespace kivo
