/*
 * Keeps one mini-game's attempts, countdown and coin balance in step with the backend. GetAttempts
 * reads the state on enable, Attempted reports a played prize and ResetGame buys a refill; each
 * answer is matched against name_ before anything changes, so Awake must have set it by then.
 * nbOfAttempts is the shared state: it is stored first, then the label, wheel, scratch cards and
 * countdown are brought up to it.
 */
#include "rooms/mini_game_timer.h"

#include "core/api.h"
#include "core/endpoints.h"
#include "core/main_ui_manager.h"
#include "core/request_guard.h"
#include "core/store_keys.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/ui/label.h"
#include "rooms/demo.h"
#include "rooms/money_manager.h"
#include "rooms/scratch_spawner.h"
#include "rooms/timer_product.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(MiniGameTimer)

namespace {

// One refill of each game at a time, whatever control asked for it.
constexpr std::string_view kRefillChannel = "mini-game-refill";

// Gives an empty text when there is no store, which IsGuest takes for a guest.
std::string StoredText(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  return store ? store->GetString(key) : std::string();
}

}  // namespace

std::string MiniGameTimer::DidLoadLayout() {
  std::string error;
  prizes_ = LoadMiniGamePrizes(world().assetsDir(), myMiniGameType, error);
  if (!prizes_) return error;
  return {};
}

void MiniGameTimer::Awake() {
  gameIndex = static_cast<int>(myMiniGameType);
  name_ = std::string(MiniGameName(myMiniGameType));
  // Loads the table only if the layout hook has not; a failure here is logged, since Awake has no
  // result to return.
  if (!prizes_) {
    std::string error;
    prizes_ = LoadMiniGamePrizes(world().assetsDir(), myMiniGameType, error);
    if (!prizes_) log::Error("MiniGameTimer: " + error);
  }
}

void MiniGameTimer::OnEnable() {
  GetAttempts();
}

bool MiniGameTimer::IsGuest() const {
  return StoredText(keys::kClientId).empty();
}

// Joins the JSON by hand without escaping, so name must hold no quotes or backslashes; the names
// from MiniGameName hold none. A win of 50 on the wheel gives {"miniGameName":"Kivo
// Wheel","priceWon":50}.
std::string MiniGameTimer::ReportBody(std::string_view name, int priceWon) {
  return "{\"miniGameName\":\"" + std::string(name) +
         "\",\"priceWon\":" + std::to_string(priceWon) + "}";
}

void MiniGameTimer::GetAttempts() {
  if (IsGuest()) {
    // A guest has no attempts on the backend: the screen offers the sign-up instead, a frame
    // later, since the page may be switching on while its canvas is walked.
    StartTask([]() -> Task<> {
      co_await NextFrame{};
      if (MainUiManager::instance) MainUiManager::instance->ShowGuestPanel();
    }());
    return;
  }
  StartTask(Api::GetData(Address(endpoints::kMinigame), [this](ApiText answer) {
    if (!answer) {
      log::Error("Mini-game attempts: no answer");
      return;
    }
    log::Info("Mini-game attempts: " + *answer);
    auto data = Pick(*answer);
    if (!data) {
      log::Error("Mini-game attempts: the answer holds no \"" + name_ + "\"");
      return;
    }
    Show(*data);
  }));
}

std::optional<MiniGameData> MiniGameTimer::Pick(const std::string& answer) const {
  auto list = ListFromJson<MiniGameData>(answer);
  if (!list) return std::nullopt;
  for (const MiniGameData& d : *list) {
    if (d.miniGameName == name_) return d;
  }
  return std::nullopt;
}

void MiniGameTimer::Show(const MiniGameData& data) {
  // Stored first because ShowCountdown below reads the member, not data.
  nbOfAttempts = data.numberOfAttempts;
  if (nbOfAttemtpsText) nbOfAttemtpsText->SetText(std::to_string(nbOfAttempts));
  if (myWheelManager) myWheelManager->CheckCost();
  if (myScratchSpawner) myScratchSpawner->ShowResetButton(nbOfAttempts <= 0);
  ShowCountdown(data.refreshDate);
}

void MiniGameTimer::ShowCountdown(const std::string& refreshDate) {
  if (!myTimerProduct) return;
  // The countdown is for a player with no attempts left. Its object is switched on before the date
  // is parsed, and StartTimer runs only if parsing succeeds.
  if (nbOfAttempts > 0) {
    myTimerProduct->object().SetActive(false);
    return;
  }
  myTimerProduct->object().SetActive(true);
  if (auto end = TimerProduct::ParseDate(refreshDate)) myTimerProduct->StartTimer(*end);
}

void MiniGameTimer::Attempted(int _amount, std::function<void(bool)> done) {
  StartTask(Report(_amount, std::move(done)));
}

Task<> MiniGameTimer::Report(int amount, std::function<void(bool)> done) {
  std::string body = ReportBody(name_, amount);
  log::Info("Mini-game report: " + body);
  ApiText answer = co_await Api::PutAsync(Address(endpoints::kMinigameUpdate), body);
  bool taken = HandleCallBackData(answer, amount);
  if (!taken) {
    // The attempt may or may not have counted: ask again rather than guess.
    GetAttempts();
  }
  // Called last, once the outcome is known; the re-read started above may still be under way.
  if (done) done(taken);
}

bool MiniGameTimer::HandleCallBackData(const std::optional<std::string>& response, int priceWon,
                                       bool coinPrize) {
  if (!response) return false;
  log::Info("Mini-game answer: " + *response);
  auto data = FromJson<MiniGameData>(*response);
  // Checked before any state changes, so a false result means attempts and balance are untouched
  // and Report can simply ask again.
  if (!data || data->miniGameName != name_) {
    log::Error("Mini-game answer: not an answer for \"" + name_ + "\"");
    return false;
  }
  nbOfAttempts = data->numberOfAttempts;
  // The balance comes whole from the answer rather than from adding priceWon to the old one.
  MoneyManager::coins = data->balancePoint;
  if (MainUiManager::instance) MainUiManager::instance->UpdateCoins(coinPrize ? priceWon : 0);
  // A ticket prize was paid by the backend too: both balances come back from it.
  MoneyManager::LoadMoneyData();
  if (nbOfAttemtpsText) nbOfAttemtpsText->SetText(std::to_string(nbOfAttempts));
  if (myWheelManager) myWheelManager->CheckCost();
  if (myScratchSpawner) myScratchSpawner->ShowResetButton(nbOfAttempts <= 0);
  ShowCountdown(data->refreshDate);
  return true;
}

void MiniGameTimer::ResetGame() {
  if (IsGuest()) {
    if (MainUiManager::instance) MainUiManager::instance->ShowGuestPanel();
    return;
  }
  int price = refillCost();
  if (price <= 0 || !MoneyManager::CanBuyWithCoin(price)) return;
  // Keyed by game: a second tap on the same game's refill stops here while the first holds the
  // channel, and the other game's refill can still run.
  auto hold = RequestGuard::TryTake(std::string(kRefillChannel) + name_);
  if (!hold) return;
  std::string url = Address(endpoints::kMinigameRefresh, StoredText(keys::kClientId));
  // The callback keeps its own copy of hold, so the hold lasts through the request, whichever
  // branch the answer takes.
  StartTask(Api::Put(url, name_, [this, price, hold = *hold](ApiText answer) {
    if (!answer) {
      log::Error("Mini-game refill: no answer");
      return;
    }
    auto data = FromJson<MiniGameData>(*answer);
    if (!data || data->miniGameName != name_) {
      log::Error("Mini-game refill: not an answer for \"" + name_ + "\"");
      return;
    }
    log::Info("Mini-game refill: " + *answer);
    nbOfAttempts = data->numberOfAttempts;
    if (nbOfAttemtpsText) nbOfAttemtpsText->SetText(std::to_string(nbOfAttempts));
    if (myScratchSpawner) {
      // The scratch refill is journaled too (the backend takes the entry as an echo of the
      // refill it charged); the journal's local spending must not count twice on screen.
      MoneyManager::RemoveCoins(price, "Scratch Reset");
      myScratchSpawner->ResetGame();
    } else if (MainUiManager::instance) {
      MainUiManager::instance->UpdateCoins(-price);
    }
    // Set after the local spending above so that the backend's balance has the last word;
    // UpdateCoins(0) then runs with that balance in place.
    MoneyManager::coins = data->balancePoint;
    if (MainUiManager::instance) MainUiManager::instance->UpdateCoins(0);
    if (myWheelManager) myWheelManager->ResetWheel();
    if (myScratchSpawner) myScratchSpawner->ShowResetButton(nbOfAttempts <= 0);
    ShowCountdown(data->refreshDate);
  }));
}

}  // namespace kivo
