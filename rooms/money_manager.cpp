#include "rooms/money_manager.h"

#include "core/constants.h"
#include "core/main_ui_manager.h"
#include "core/store_keys.h"
#include "engine/json/escape.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "engine/ui/label.h"
#include "rooms/buy_coins_tickets_animation.h"
#include "rooms/text_join.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(MoneyManager)

namespace {

// The main screen's counters read the wallet's balances.
[[maybe_unused]] const bool kBalancesInstalled = [] {
  MainUiManager::coinsBalance = [] { return MoneyManager::coins; };
  MainUiManager::ticketsBalance = [] { return MoneyManager::tickets; };
  MainUiManager::counterAnimation = [](Object& counter, int amount) {
    MoneyManager::AnimateCounter(counter, amount);
  };
  return true;
}();

constexpr std::string_view kNoAnswer = "Error occurred while retrieving data.";

std::string StoredText(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  return store ? store->GetString(key) : std::string();
}

// The wallet's requests run on the wallet object, so they outlive the screen that asked.
bool StartOnWallet(Task<> task, std::string_view what) {
  if (!MoneyManager::instance) {
    log::Warning(std::string("No wallet in this screen: ") + std::string(what) + " skipped.");
    return false;
  }
  MoneyManager::instance->StartTask(std::move(task));
  return true;
}

}  // namespace

void MoneyManager::Awake() {
  if (!ClaimInstance()) return;
  myUiManager.Reset(MainUiManager::instance);
}

void MoneyManager::Start() {
  if (instance != this) return;
  LoadMoneyData();
}

void MoneyManager::LoadMoneyData() { StartOnWallet(LoadMoneyDataTask(), "balance load"); }

Task<> MoneyManager::LoadMoneyDataTask() {
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  ApiAnswer request = Api::GetDataAsync(Constants::ip + getMoneyUrl);
  ApiText answer = co_await request;
  MoneyData data;
  if (!answer || !ReadMoneyData(*answer, data)) {
    log::Error(kNoAnswer);
    co_return;
  }
  coins = data.balancePoint;
  tickets = data.balanceTicket;
  RefreshCoins(0);
  RefreshTickets(0);
}

void MoneyManager::UpdateMoney() {
  if (!StoredText(keys::kClientId).empty()) {
    LoadMoneyData();
    return;
  }
  coins = 0;
  tickets = 0;
  RefreshCoins(0);
  RefreshTickets(0);
}

void MoneyManager::AddCoins(int _amount, std::string_view _description) {
  std::string entry = JournalEntry(_amount, true, _description);
  coins += _amount;
  RefreshCoins(_amount);
  RefreshCoins(0);
  RefreshTickets(0);
  AppendToJournal(entry);
}

void MoneyManager::RemoveCoins(int _amount, std::string_view _description) {
  if (!CanBuyWithCoin(_amount)) return;
  std::string entry = JournalEntry(_amount, false, _description);
  coins -= _amount;
  RefreshCoins(-_amount);
  RefreshCoins(0);
  RefreshTickets(0);
  AppendToJournal(entry);
}

Task<MoneyManager::JournalReply> MoneyManager::AddCoins(std::string body) {
  JournalReply reply;
  ApiAnswer request = Api::PutAsync(Constants::ip + getMoneyUrl + "/currency", std::move(body));
  reply.answer = co_await request;
  if (!reply.answer) co_return reply;
  MoneyData data;
  if (!ReadMoneyData(*reply.answer, data)) {
    reply.error = "the answer is not a client record";
    co_return reply;
  }
  coins = data.balancePoint;
  tickets = data.balanceTicket;
  if (LocalStore* store = LocalStore::Current()) {
    store->SetInt(keys::kKivocoins, data.balancePoint);
    store->Save();
  }
  co_return reply;
}

void MoneyManager::AddTickets(int _amount) { SendTickets(_amount, true); }

void MoneyManager::RemoveTickets(int _amount) {
  if (!CanBuyWithTicket(_amount)) return;
  SendTickets(_amount, false);
}

void MoneyManager::SendTickets(int amount, bool gain) {
  std::string url = Constants::ip + getMoneyUrl + StoredText(keys::kClientId);
  StartOnWallet(Api::Put(std::move(url), TicketBody(amount, gain),
                         [amount, gain](ApiText answer) {
                           MoneyData data;
                           if (!answer || !ReadMoneyData(*answer, data)) {
                             log::Error(kNoAnswer);
                             return;
                           }
                           tickets = data.balanceTicket;
                           RefreshTickets(gain ? amount : -amount);
                         }),
                "ticket change");
}

void MoneyManager::ConvertMoney(int amountToBuy, int amountReceived,
                                ParticipationMethod _participationMethod) {
  std::string url = Constants::ip + convertMoneyUrl + StoredText(keys::kClientId);
  StartOnWallet(
      Api::Put(std::move(url), ConversionBody(amountToBuy, amountReceived),
               [=](ApiText answer) {
                 if (!answer) {
                   log::Error(kNoAnswer);
                   return;
                 }
                 LoadMoneyData();
                 if (_participationMethod == ParticipationMethod::KivoTickets) {
                   RefreshTickets(amountReceived);
                   RefreshCoins(-amountToBuy);
                 } else {
                   RefreshTickets(-amountToBuy);
                   RefreshCoins(amountReceived);
                 }
               }),
      "conversion");
}

bool MoneyManager::CanBuyWithCoin(int _money) { return coins >= _money; }

bool MoneyManager::CanBuyWithTicket(int _money) { return tickets >= _money && _money > 0; }

std::string MoneyManager::JournalEntry(int amount, bool gain, std::string_view description) {
  // The replay cuts the journal at every "}", so a brace inside a description is written
  // as its JSON escape; the fixed descriptions the app passes come out unchanged.
  std::string escaped;
  for (char c : JsonEscape(description)) {
    if (c == '}') escaped += "\\u007d";
    else escaped += c;
  }
  return Join({"{\"fee\":", std::to_string(amount),
               gain ? ", \"paymentType\":\"KIVOCOIN\", \"operation\":\"add\", \"description\":\""
                    : ", \"paymentType\":\"KIVOCOIN\", \"operation\":\"sub\", \"description\":\"",
               escaped, "\"}"});
}

std::string MoneyManager::TicketBody(int amount, bool gain) {
  return Join({"{\"fee\":", std::to_string(amount),
               gain ? ", \"paymentType\":\"TICKET\", \"operation\":\"add\"}"
                    : ", \"paymentType\":\"TICKET\", \"operation\":\"sub\"}"});
}

std::string MoneyManager::ConversionBody(int ticketNumber, int kivoCoinNumber) {
  return Join({"{\"ticketNumber\":", std::to_string(ticketNumber), ",\"kivoCoinNumber\":",
               std::to_string(kivoCoinNumber), "}"});
}

void MoneyManager::AppendToJournal(const std::string& entry) {
  LocalStore* store = LocalStore::Current();
  if (!store) {
    log::Error("No local store: a coin change could not be journaled.");
    return;
  }
  store->SetString(keys::kUserKivocoinsHistory,
                   store->GetString(keys::kUserKivocoinsHistory) + entry);
  store->Save();
}

bool MoneyManager::ReadMoneyData(const std::string& answer, MoneyData& out) {
  auto r = FromJson<MoneyData>(answer);
  if (!r) return false;
  out = *r;
  return true;
}

void MoneyManager::UpdateCounters(std::string_view tag, int amount) {
  World* world = World::Current();
  if (!world) return;
  int balance = tag == kTicketsTag ? tickets : coins;
  for (Object* o : world->FindAllWithTag(tag)) {
    auto* label = o->GetComponent<ui::Label>();
    if (!label) {
      log::Error("A counter tagged " + std::string(tag) + " has no text.");
      continue;
    }
    if (amount != 0) AnimateCounter(*o, amount);
    label->SetText(std::to_string(balance));
  }
}

void MoneyManager::AnimateCounter(Object& counter, int amount) {
  auto* animation = counter.GetComponentInParent<BuyCoinsTicketsAnimation>();
  if (!animation) return;
  if (amount <= 0) animation->SubstractAnimation(amount);
  else animation->AddAnimation(amount);
}

// Through the main screen's manager when there is one; screens without it keep their counters
// the same way.
void MoneyManager::RefreshCoins(int amount) {
  if (MainUiManager* ui = MainUiManager::instance) ui->UpdateCoins(amount);
  else UpdateCounters(kCoinsTag, amount);
}

void MoneyManager::RefreshTickets(int amount) {
  if (MainUiManager* ui = MainUiManager::instance) ui->UpdateTickets(amount);
  else UpdateCounters(kTicketsTag, amount);
}

}  // namespace kivo
