/*
 * Holds the class-wide coin and ticket balances, changes them and has the counters show the
 * result. Coin changes take effect in memory and go to the journal, while ticket changes and
 * conversions wait for a Put's answer. Loads, ticket changes and conversions run as tasks on the
 * claimed wallet object, but the journal replay's AddCoins(body) is awaited by its caller. Loads
 * and ticket changes draw numbers from one shared counter, so a late load can be recognised and
 * dropped. A failed load leads through LoadFailed and RetryLater to another load, until one
 * succeeds or no client id is stored.
 */
#include "rooms/money_manager.h"

#include <algorithm>

#include "core/constants.h"
#include "core/counter.h"
#include "core/endpoints.h"
#include "core/main_ui_manager.h"
#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "core/text_join.h"
#include "engine/json/escape.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(MoneyManager)

namespace {

constexpr std::string_view kNoAnswer = "Error occurred while retrieving data.";

// Without an open store this gives an empty text, which the callers checking the client id treat
// like a guest.
std::string StoredText(std::string_view key) {
  LocalStore* store = LocalStore::Current();
  return store ? store->GetString(key) : std::string();
}

// The wallet's requests run on the wallet object, so they outlive the screen that asked.
bool StartOnWallet(Task<> task, std::string_view what) {
  // The task is dropped unstarted here, so no callback inside it will run; a caller that owes
  // somebody an answer must act on the false result.
  if (!MoneyManager::instance) {
    log::Warning(std::string("No wallet in this screen: ") + std::string(what) + " skipped.");
    return false;
  }
  MoneyManager::instance->StartTask(std::move(task));
  return true;
}

}  // namespace

void MoneyManager::Awake() {
  // A later copy must stop here: going on would add a second scene listener and load the balances
  // twice on each new screen after a failure.
  if (!ClaimInstance()) return;
  myUiManager.Reset(MainUiManager::instance);
  // The lambda captures nothing because the failure count and the load are class-wide. With no
  // failure pending, opening a screen sends no request.
  sceneListener_ = world().AddSceneLoadedListener([](const std::string&) {
    if (failedLoads_ > 0) LoadMoneyData();
  });
}

void MoneyManager::OnDestroy() {
  // The id is still 0 on a copy that did not claim the instance, so such a copy removes nothing.
  if (sceneListener_) world().RemoveSceneLoadedListener(sceneListener_);
  sceneListener_ = 0;
}

void MoneyManager::Start() {
  if (instance != this) return;
  LoadMoneyData();
}

void MoneyManager::LoadMoneyData() {
  StartOnWallet(LoadMoneyDataTask(), "balance load");
}

Task<> MoneyManager::LoadMoneyDataTask() {
  // Numbered before the wait, so the numbers follow the order of sending and not the order of the
  // answers.
  const uint64_t sent = ++balancesSent_;
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  ApiAnswer request = Api::GetDataAsync(Address(endpoints::kClient));
  ApiText answer = co_await request;
  MoneyData data;
  if (!answer || !ReadMoneyData(*answer, data)) {
    log::Error(kNoAnswer);
    LoadFailed();
    co_return;
  }
  // A readable answer ends the run of failures even when its balances are too old to use. Example:
  // this load is number 4 and a ticket change, number 5, was answered first; 4 < 5, so the
  // balances stay as that change left them.
  failedLoads_ = 0;
  // Balances asked for before a ticket change was answered are older than that answer.
  if (sent < balancesApplied_) co_return;
  balancesApplied_ = sent;
  coins = data.balancePoint;
  tickets = data.balanceTicket;
  RefreshCoins(0);
  RefreshTickets(0);
}

// Counts the failure even when no wallet object exists to run the retry; the count then lets the
// next wallet's scene listener start a load.
void MoneyManager::LoadFailed() {
  ++failedLoads_;
  MoneyManager* wallet = instance;
  if (!wallet) return;
  double pause = kFirstRetrySeconds;
  // The pause follows the count of failures in a row: 2 seconds after the first, 8 after the
  // third. The sixth reaches 64 and is cut to 60 below. The loop ends once the maximum is passed,
  // however high the count is.
  for (int i = 1; i < failedLoads_ && pause < kMaxRetrySeconds; ++i) pause *= 2;
  if (pause > kMaxRetrySeconds) pause = kMaxRetrySeconds;
  // One retry waits at a time: a load that fails meanwhile (a new screen's) restarts the wait.
  wallet->StopTask(wallet->retry_);
  wallet->retry_ = wallet->StartTask(wallet->RetryLater(pause));
}

Task<> MoneyManager::RetryLater(double seconds) {
  co_await WaitRealSeconds{seconds};
  // Cleared before the next load starts, so that a failure of that load does not try to stop this
  // very task through its old handle.
  retry_ = {};
  // A guest has no balance to ask for; a signed-out player neither.
  if (failedLoads_ == 0 || StoredText(keys::kClientId).empty()) {
    failedLoads_ = 0;
    co_return;
  }
  LoadMoneyData();
}

void MoneyManager::UpdateMoney() {
  if (!StoredText(keys::kClientId).empty()) {
    LoadMoneyData();
    return;
  }
  // Clearing the count keeps the scene listener from asking for balances that a guest does not
  // have.
  failedLoads_ = 0;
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

void MoneyManager::RemoveCoins(int _amount, std::string_view _description, std::string journalKey) {
  // Checked before the entry is built, so a refused spending leaves neither a changed balance nor
  // a fee in the journal. With 150 coins a price of 200 ends here.
  if (!CanBuyWithCoin(_amount)) return;
  std::string entry = JournalEntry(_amount, false, _description);
  coins -= _amount;
  RefreshCoins(-_amount);
  RefreshCoins(0);
  RefreshTickets(0);
  AppendToJournal(entry, std::move(journalKey));
}

// The caller can tell three outcomes apart: no answer means the request failed, an answer with an
// error text means it was unreadable, and an answer without one means the balances were taken.
Task<MoneyManager::JournalReply> MoneyManager::AddCoins(std::string body) {
  JournalReply reply;
  ApiAnswer request = Api::PutAsync(Address(endpoints::kClientCoins), std::move(body));
  reply.answer = co_await request;
  if (!reply.answer) co_return reply;
  MoneyData data;
  if (!ReadMoneyData(*reply.answer, data)) {
    reply.error = "the answer is not a client record";
    co_return reply;
  }
  // The answer holds whole balances, not differences, so they are assigned. Adding the entry's
  // amount here would count it twice, since it was already applied when the entry was journaled.
  coins = data.balancePoint;
  tickets = data.balanceTicket;
  if (LocalStore* store = LocalStore::Current()) {
    store->SetInt(keys::kKivocoins, data.balancePoint);
    store->Save();
  }
  co_return reply;
}

void MoneyManager::AddTickets(int _amount) {
  SendTickets(_amount, true);
}

void MoneyManager::RemoveTickets(int _amount) {
  // This check also refuses 0 and negative amounts, so such a removal sends no request.
  if (!CanBuyWithTicket(_amount)) return;
  SendTickets(_amount, false);
}

void MoneyManager::SendTickets(int amount, bool gain) {
  std::string url = Address(endpoints::kClientTickets, StoredText(keys::kClientId));
  // The number is used up even if no wallet is there to send the request. Such a gap does no harm,
  // because the numbers are only compared by size.
  const uint64_t sent = ++balancesSent_;
  StartOnWallet(Api::Put(std::move(url), TicketBody(amount, gain),
                         [amount, gain, sent](ApiText answer) {
                           MoneyData data;
                           if (!answer || !ReadMoneyData(*answer, data)) {
                             log::Error(kNoAnswer);
                             return;
                           }
                           // The mark never moves back. After change number 6 is answered, a load
                           // numbered 5 that is still under way will be dropped, while one
                           // numbered 7 will be applied.
                           balancesApplied_ = std::max(balancesApplied_, sent);
                           tickets = data.balanceTicket;
                           RefreshTickets(gain ? amount : -amount);
                         }),
                "ticket change");
}

void MoneyManager::ConvertMoney(int amountToBuy, int amountReceived,
                                ParticipationMethod _participationMethod,
                                std::function<void(bool)> done) {
  std::string url = Address(endpoints::kConvert, StoredText(keys::kClientId));
  bool sent =
      StartOnWallet(Api::Put(std::move(url), ConversionBody(amountToBuy, amountReceived),
                             [=](ApiText answer) {
                               if (!answer) {
                                 log::Error(kNoAnswer);
                                 if (done) done(false);
                                 return;
                               }
                               // The Put's answer is not read for balances; this separate load
                               // fetches them. The counters get the two amounts and done is called
                               // without waiting for it, so done must not rely on renewed
                               // balances.
                               LoadMoneyData();
                               if (_participationMethod == ParticipationMethod::KivoTickets) {
                                 RefreshTickets(amountReceived);
                                 RefreshCoins(-amountToBuy);
                               } else {
                                 RefreshTickets(-amountToBuy);
                                 RefreshCoins(amountReceived);
                               }
                               if (done) done(true);
                             }),
                    "conversion");
  // Without a wallet the callback above never runs, so done is answered here instead. The callback
  // holds its own copy, which leaves this one usable.
  if (!sent && done) done(false);
}

bool MoneyManager::CanBuyWithCoin(int _money) {
  return coins >= _money;
}

bool MoneyManager::CanBuyWithTicket(int _money) {
  return tickets >= _money && _money > 0;
}

std::string MoneyManager::JournalEntry(int amount, bool gain, std::string_view description) {
  // The replay cuts the journal at every "}", so a brace inside a description is written
  // as its JSON escape; the fixed descriptions the app passes come out unchanged.
  std::string escaped;
  for (char c : JsonEscape(description)) {
    if (c == '}')
      escaped += "\\u007d";
    else
      escaped += c;
  }
  // An amount of 200 gained for "Profile gift claimed" gives {"fee":200, "paymentType":"KIVOCOIN",
  // "operation":"add", "description":"Profile gift claimed"}. The closing brace is the only one
  // left, so the replay's cut falls at the entry's end.
  return Join({"{\"fee\":", std::to_string(amount),
               gain ? ", \"paymentType\":\"KIVOCOIN\", \"operation\":\"add\", \"description\":\""
                    : ", \"paymentType\":\"KIVOCOIN\", \"operation\":\"sub\", \"description\":\"",
               escaped, "\"}"});
}

// The direction is carried by the operation and not by the sign: removing 3 tickets gives
// {"fee":3, "paymentType":"TICKET", "operation":"sub"}.
std::string MoneyManager::TicketBody(int amount, bool gain) {
  return Join({"{\"fee\":", std::to_string(amount),
               gain ? ", \"paymentType\":\"TICKET\", \"operation\":\"add\"}"
                    : ", \"paymentType\":\"TICKET\", \"operation\":\"sub\"}"});
}

std::string MoneyManager::ConversionBody(int ticketNumber, int kivoCoinNumber) {
  return Join({"{\"ticketNumber\":", std::to_string(ticketNumber),
               ",\"kivoCoinNumber\":", std::to_string(kivoCoinNumber), "}"});
}

void MoneyManager::AppendToJournal(const std::string& entry, std::string key) {
  // The entry and its key go to disk in one Save.
  CoinJournal::Append(entry, std::move(key));
}

// Does not refresh the counters; they are told of the new balances only by a later refresh.
void MoneyManager::TakeJournalAnswer(const std::string& answer) {
  MoneyData data;
  if (!ReadMoneyData(answer, data)) {
    log::Warning("A coin journal answer is not a client record; the balances stay.");
    return;
  }
  coins = data.balancePoint;
  tickets = data.balanceTicket;
  if (LocalStore* store = LocalStore::Current()) {
    store->SetInt(keys::kKivocoins, data.balancePoint);
    store->Save();
  }
}

// Writes to out only when the answer parses, so a failure leaves the caller's record as it was.
bool MoneyManager::ReadMoneyData(const std::string& answer, MoneyData& out) {
  auto r = FromJson<MoneyData>(answer);
  if (!r) return false;
  out = *r;
  return true;
}

// Every screen's counters, the main screen's and a game's alike, show themselves.
void MoneyManager::RefreshCoins(int amount) {
  Counters::Show(Counters::kCoinsTag, amount);
}

void MoneyManager::RefreshTickets(int amount) {
  Counters::Show(Counters::kTicketsTag, amount);
}

}  // namespace kivo
