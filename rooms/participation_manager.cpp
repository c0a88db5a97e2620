/*
 * Takes a player into a room's game in exchange for a fee in coins or tickets. Participate uses
 * the price on the page and EnterRoom a price of 0; both meet in Enter, which makes the checks
 * before anything is sent. The fee is charged and the game's scene loaded only after the backend
 * has answered the participation request. Coins go through an awaited request and tickets through
 * the callback Put, and both paths end in Joined or Refused. The busy_ flag, raised while a
 * request is out, blocks a second entry.
 */
#include "rooms/participation_manager.h"

#include "core/api.h"
#include "core/constants.h"
#include "core/game_session.h"
#include "core/main_ui_manager.h"
#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "rooms/game_room_manager.h"
#include "rooms/method_buttons.h"
#include "rooms/money_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ParticipationManager)

namespace {

constexpr std::string_view kNoAnswer = "Error occurred while retrieving data.";
constexpr std::string_view kCoinsBody = R"({"paymentType":"KIVOCOIN"})";
constexpr std::string_view kTicketsBody = R"({"paymentType":"TICKET"})";

// An empty text stands for both a missing value and a missing store, so Enter shows the guest
// panel in either case.
std::string Stored(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  return store ? store->GetString(key) : std::string();
}

}  // namespace

std::string ParticipationManager::DidLoadLayout() {
  // Address puts the room id directly behind this path, so without it no participation request
  // could reach its endpoint.
  if (urlParticipate.empty()) return "urlParticipate: the participation path is required";
  return {};
}

void ParticipationManager::Start() {
  selectedMethod = ParticipationMethod::KivoCoins;
  participationCompleted = false;
  // References set by the layout are kept; only empty ones are looked up.
  if (!myUiManager) myUiManager.Reset(MainUiManager::instance);
  if (!myGameRoomManager) myGameRoomManager.Reset(object().GetComponentInParent<GameRoomManager>());
}

// Reads the number from the page's label, and falls back to the last stored amount when the page
// or the label is missing.
int ParticipationManager::PriceShown(ParticipationMethod method) const {
  GameRoomManager* page = myGameRoomManager.Get();
  if (!page) return amount;
  const Ref<ui::Label>& label =
      method == ParticipationMethod::KivoTickets ? page->costTicket : page->costCoin;
  return label ? MethodButton::ParseCount(label->text) : amount;
}

void ParticipationManager::PlayAgain() {
  if (GameRoomManager* page = myGameRoomManager.Get()) page->Participate();
}

void ParticipationManager::OnDisable() {
  // A choice of tickets does not survive hiding the page: the next showing starts with coins
  // again.
  selectedMethod = ParticipationMethod::KivoCoins;
}

void ParticipationManager::SetSelectedMethod(ParticipationMethod method, int _amount) {
  selectedMethod = method;
  amount = _amount;
}

std::string ParticipationManager::Address(const std::string& roomId) const {
  return Constants::ip + urlParticipate + Api::PathSegment(roomId);
}

void ParticipationManager::Participate() {
  GameRoomManager* page = myGameRoomManager.Get();
  if (!page || !page->room()) {
    log::Warning("No room on this page to participate in.");
    return;
  }
  // The price shown now, not the one read when the page first opened.
  if (selectedMethod == ParticipationMethod::KivoCoins && coinsButton)
    amount = coinsButton->ReadCount();
  else if (selectedMethod == ParticipationMethod::KivoTickets && ticketsButton)
    amount = ticketsButton->ReadCount();
  Enter(*page->room(), page->sceneName);
}

void ParticipationManager::EnterRoom(const Room& room, std::string sceneName) {
  // Coins are chosen because a price of 0 passes their check, even at a balance of 0, while the
  // ticket check refuses it.
  selectedMethod = ParticipationMethod::KivoCoins;
  amount = 0;
  Enter(room, std::move(sceneName));
}

void ParticipationManager::Enter(const Room& room, std::string sceneName) {
  if (Stored(keys::kClientId).empty()) {
    MainUiManager* ui = myUiManager ? myUiManager.Get() : MainUiManager::instance;
    if (ui) ui->ShowGuestPanel();
    return;
  }
  // A second tap while a request is out ends here silently, so the same entry is not paid for
  // twice.
  if (busy_) return;
  if (selectedMethod == ParticipationMethod::none) {
    ShowFeedback(noPaymentErrorMessage);
    log::Info("Choose a payment method");
    return;
  }
  // Checked before paying: an entry whose game cannot open must not take its fee.
  if (sceneName.empty() || world().SceneIndex(sceneName) < 0) {
    log::Warning("This room's game cannot be opened (scene \"" + sceneName +
                 "\"); nothing was paid.");
    ShowFeedback(couldNotJoinMessage);
    return;
  }
  if (room.id.empty()) {
    log::Warning("A room without an id cannot be entered.");
    return;
  }
  if (selectedMethod == ParticipationMethod::KivoCoins) {
    if (!MoneyManager::CanBuyWithCoin(amount)) {
      ShowFeedback(noCoinsErrorMessage);
      // The balance held here may be behind the backend's, so a refusal also asks for the current
      // one; the next try then checks against it.
      MoneyManager::UpdateMoney();
      return;
    }
    // Raised before the task starts and lowered in PayWithCoins as soon as the reply is in,
    // whether the entry succeeded or not.
    busy_ = true;
    StartTask(PayWithCoins(room, std::move(sceneName), amount));
    return;
  }
  if (!MoneyManager::CanBuyWithTicket(amount)) {
    ShowFeedback(noTicketsErrorMessage);
    MoneyManager::UpdateMoney();
    return;
  }
  PayWithTickets(room, std::move(sceneName), amount);
  MoneyManager::UpdateMoney();
}

// Room and scene name are taken by value, because the task goes on after Enter has returned and a
// reference to the caller's room could be dangling by then.
Task<> ParticipationManager::PayWithCoins(Room room, std::string sceneName, int price) {
  // The fee's journal entry is named now, so the backend can absorb it once when it arrives.
  std::string journalKey = NewIdempotencyKey();
  Future<ApiReply> request =
      Api::SendWithHeaders("PUT", Address(room.id), std::string(kCoinsBody), Stored(keys::kToken),
                           {{"Idempotency-Journal-Key", journalKey}});
  ApiReply reply = co_await request;
  busy_ = false;
  if (!reply.Answered()) {
    log::Error(std::string(kNoAnswer));
    Refused();
  } else {
    log::Info("Received data: " + reply.body);
    // The fee is taken only after the answer, so a failed request costs nothing. The entry is
    // journaled under the same key that the request's header carried.
    MoneyManager::RemoveCoins(price, sceneName + " participation", std::move(journalKey));
    Joined(room, sceneName, ParticipationMethod::KivoCoins);
  }
  MoneyManager::UpdateMoney();
}

void ParticipationManager::PayWithTickets(Room room, std::string sceneName, int price) {
  // Tested before busy_ is raised: a dropped Put never runs its callback, the only place that
  // lowers the flag on this path, and every later entry would then be blocked.
  if (Api::isPutRunning) {
    // The callback Put would drop this request without an answer.
    log::Warning("Another request is under way; the entry was not sent.");
    return;
  }
  busy_ = true;
  StartTask(Api::Put(Address(room.id), std::string(kTicketsBody),
                     [this, room, sceneName, price](ApiText answer) {
                       busy_ = false;
                       if (!answer) {
                         log::Error(std::string(kNoAnswer));
                         Refused();
                         return;
                       }
                       // This change is sent on the wallet object and not on this component, so
                       // loading the game's scene in Joined does not cut it off.
                       MoneyManager::RemoveTickets(price);
                       Joined(room, sceneName, ParticipationMethod::KivoTickets);
                     }));
}

void ParticipationManager::Joined(const Room& room, const std::string& sceneName,
                                  ParticipationMethod paidWith) {
  participationCompleted = true;
  // The session is begun before the scene is loaded, so the room and the payment method are
  // already set when the game's objects start.
  GameSession::Begin(room, paidWith);
  world().LoadScene(sceneName);
}

void ParticipationManager::Refused() {
  participationCompleted = false;
  ShowFeedback(couldNotJoinMessage);
}

void ParticipationManager::ShowFeedback(Ref<Object> _go) {
  if (!_go) return;
  _go->SetActive(true);
  // The object is handed over as a parameter and not captured. A coroutine keeps its parameters in
  // its own frame, whereas captures live in the lambda, a temporary that is gone once this
  // statement ends. The Ref is tested after the wait because the object may have been destroyed
  // meanwhile.
  StartTask([](Ref<Object> go) -> Task<> {
    co_await WaitSeconds{kFeedbackSeconds};
    if (go) go->SetActive(false);
  }(std::move(_go)));
}

}  // namespace kivo
