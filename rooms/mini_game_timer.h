#pragma once
// The attempts of one free mini-game (the wheel or the scratch cards), one per game screen:
// reads them from the backend when the screen shows, reports each attempt with its prize,
// shows the count, a countdown to the refill when none are left, and buys a refill with coins.
// The game's attempts are picked from the answer by their name, never by their place. The
// refill price is the one kivo-server charges, from the game's data file. A guest sends
// nothing: the screen shows the guest panel instead.
//
// Layout: {"type": "MiniGameTimer", "myMiniGameType": "KivoWheel",
//          "myTimerProduct": "@./Countdown#TimerProduct", "nbOfAttemtpsText": "@./Attempts#Label",
//          "myWheelManager": "@.#Demo"}   (or "myScratchSpawner": "@.#ScratchSpawner")
// and the refill control bound to "ResetGame".
#include <functional>
#include <optional>
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/task.h"
#include "rooms/mini_game_prizes.h"

namespace kivo {

namespace ui {
class Label;
}
class Demo;
class ScratchSpawner;
class TimerProduct;

// One game's attempts as the backend answers them.
struct MiniGameData {
  std::string miniGameName;
  int numberOfAttempts = 0;
  std::string refreshDate;
  int balancePoint = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("miniGameName", miniGameName);
    v.Field("numberOfAttempts", numberOfAttempts);
    v.Field("refreshDate", refreshDate);
    v.Field("balancePoint", balancePoint);
  }
};

class MiniGameTimer : public Component {
  KIVO_COMPONENT(MiniGameTimer)
 public:
  Ref<TimerProduct> myTimerProduct;
  int nbOfAttempts = 0;
  Ref<ui::Label> nbOfAttemtpsText;
  MiniGameType myMiniGameType = MiniGameType::KivoWheel;
  Ref<Demo> myWheelManager;
  int gameIndex = 0;
  Ref<ScratchSpawner> myScratchSpawner;

  template <class V>
  void Fields(V& v) {
    v.Field("myTimerProduct", myTimerProduct);
    v.Field("nbOfAttemtpsText", nbOfAttemtpsText);
    v.Field("myMiniGameType", myMiniGameType);
    v.Field("myWheelManager", myWheelManager);
    v.Field("myScratchSpawner", myScratchSpawner);
    v.Op("ResetGame", &MiniGameTimer::ResetGame);
    v.Op("GetAttempts", &MiniGameTimer::GetAttempts);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void OnEnable() override;

  // The attempts from the backend (nothing for a guest).
  void GetAttempts();
  // Reports an attempt with AMOUNT as its prize; DONE learns whether the backend took it
  // (false without an answer, or with one that is not this game's), after the attempts,
  // the balances and the countdown were set from the answer. A prize shows only on true.
  void Attempted(int _amount, std::function<void(bool)> done = {});
  // Takes a report's answer; false when it is none or not this game's.
  bool HandleCallBackData(const std::optional<std::string>& response, int priceWon,
                          bool coinPrize = true);
  // Buys a refill when the coins cover its price; nothing otherwise.
  void ResetGame();

  const std::string& gameName() const { return name_; }
  int refillCost() const { return prizes_ ? prizes_->refillCost : 0; }
  const MiniGamePrizes* prizes() const { return prizes_ ? &*prizes_ : nullptr; }
  bool IsGuest() const;
  // The report body, byte for byte: {"miniGameName":"Kivo Wheel","priceWon":10}.
  static std::string ReportBody(std::string_view name, int priceWon);

 private:
  // This game's element of an attempts answer, by name.
  std::optional<MiniGameData> Pick(const std::string& answer) const;
  void Show(const MiniGameData& data);
  void ShowCountdown(const std::string& refreshDate);
  Task<> Report(int amount, std::function<void(bool)> done);
  std::string name_;
  std::optional<MiniGamePrizes> prizes_;
};

}  // namespace kivo
