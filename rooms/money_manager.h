#pragma once
// The wallet: the player's coins and tickets for the whole run.
//
// Coins are local-first: a gain or a spending changes the balance and the counters at once and
// appends one entry to the coin journal in the local store ("userKivocoinsHistory"); the
// connectivity watcher replays the journal later, entry by entry, through AddCoins(body).
// Tickets and conversions are server-first: the balance changes only from the backend's answer.
// Whenever the backend answers with balances, they replace the local ones. A balance load that
// fails is tried again with a growing pause, and at once when the next screen opens, so one
// failure does not leave the counters at 0 until a restart. A balance answer to a request sent
// before a ticket change was answered does not replace that change's balances.
//
//   MoneyManager::AddCoins(200, "Profile gift claimed");
//   if (MoneyManager::CanBuyWithCoin(price)) MoneyManager::RemoveCoins(price, "zumbo
//   participation");
//
// Layout: {"type": "MoneyManager"} on an object of the first screen; a later copy removes itself.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/api.h"
#include "core/constants.h"
#include "core/endpoints.h"
#include "core/wallet_link.h"
#include "engine/runtime/component.h"
#include "engine/runtime/task.h"
#include "engine/runtime/world.h"
#include "rooms/participation_method.h"

namespace kivo {

class MainUiManager;

class MoneyManager : public JournalWallet, public SingleInstance<MoneyManager> {
  KIVO_COMPONENT(MoneyManager)
 public:
  // The part of the backend's client record that the wallet reads; absent members read as 0.
  struct MoneyData {
    int balancePoint = 0;
    int balanceTicket = 0;
    template <class V>
    void Fields(V& v) {
      v.Field("balancePoint", balancePoint);
      v.Field("balanceTicket", balanceTicket);
    }
  };

  // What one journal entry's replay gave: the backend's answer (none when the request failed),
  // and an error text when an answer came that is not a client record.
  struct JournalReply {
    ApiText answer;
    std::string error;
  };

  static inline int coins = 0;
  static inline int tickets = 0;
  // The product's path fields, filled from the endpoint table.
  static inline const std::string getMoneyUrl = PathOf(endpoints::kClient);
  static inline const std::string convertMoneyUrl = PathOf(endpoints::kConvert);
  // The pause before the first retry of a failed balance load; it doubles up to the maximum.
  static constexpr double kFirstRetrySeconds = 2;
  static constexpr double kMaxRetrySeconds = 60;

  Ref<MainUiManager> myUiManager;

  template <class V>
  void Fields(V& v) {
    v.Op("UpdateMoney", &MoneyManager::RefreshFromBackend);
  }
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // Balance loads that failed in a row since the last one that succeeded.
  static int failedLoads() { return failedLoads_; }
  // The class-wide state as a new run starts it (the test harness starts every test so).
  static void ResetRunState() {
    coins = 0;
    tickets = 0;
    failedLoads_ = 0;
  }

  // Both balances from the backend, then the counters.
  static void LoadMoneyData();
  // The backend's balances for a signed-in player; 0 and 0 for a guest, without a request.
  static void UpdateMoney();
  void RefreshFromBackend() { UpdateMoney(); }

  static void AddCoins(int _amount, std::string_view _description);
  // Refused silently when the balance does not cover the amount.
  // JOURNALKEY, when given, is the key the entry is journaled with (a participation sent it).
  static void RemoveCoins(int _amount, std::string_view _description, std::string journalKey = {});
  // Sends one journal entry as it is; takes the balances of the answer and keeps the coin
  // balance under "Kivocoins". The counters are left to the caller.
  static Task<JournalReply> AddCoins(std::string body);
  // The connection manager's replay: takes the balances of one journal entry's answer.
  void TakeJournalAnswer(const std::string& answer) override;

  static void AddTickets(int _amount);
  // Refused silently when the price is not affordable in tickets.
  static void RemoveTickets(int _amount);
  // Tickets for coins (KivoTickets) or the other way round; the caller checks the balance.
  // DONE, when given, hears whether the backend answered (true) or not (false); it is never
  // called for a request that the one-at-a-time Put dropped, so the caller checks
  // Api::isPutRunning first.
  static void ConvertMoney(int amountToBuy, int amountReceived,
                           ParticipationMethod _participationMethod,
                           std::function<void(bool)> done = {});

  // A price of 0 or less is always affordable in coins...
  static bool CanBuyWithCoin(int _money);
  // ... and never in tickets.
  static bool CanBuyWithTicket(int _money);

  // The request bodies, byte for byte as the backend reads them.
  static std::string JournalEntry(int amount, bool gain, std::string_view description);
  static std::string TicketBody(int amount, bool gain);
  static std::string ConversionBody(int ticketNumber, int kivoCoinNumber);

 private:
  static void RefreshCoins(int amount);
  static void RefreshTickets(int amount);
  static void AppendToJournal(const std::string& entry, std::string key = {});
  static bool ReadMoneyData(const std::string& answer, MoneyData& out);
  static Task<> LoadMoneyDataTask();
  static void SendTickets(int amount, bool gain);
  static void LoadFailed();
  Task<> RetryLater(double seconds);
  static inline int failedLoads_ = 0;
  // Balance requests in the order they were sent, and the newest whose answer was applied:
  // an answer to an older request never replaces a newer one's.
  static inline uint64_t balancesSent_ = 0;
  static inline uint64_t balancesApplied_ = 0;
  TaskHandle retry_;
  int sceneListener_ = 0;
};

}  // namespace kivo
