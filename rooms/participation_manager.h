#pragma once
// Pays a room's entry and opens its game. Coins: the participation request (PUT of
// {"paymentType":"KIVOCOIN"}) is awaited; on an answer the fee is journaled with the key the
// request named in "Idempotency-Journal-Key", so the backend, which charged the entry itself,
// absorbs that entry once. Tickets: the callback Put, the balances reloaded right after sending,
// the tickets taken on the answer. Either way the game's scene is loaded once, through the room
// page, after a game session for the room has begun.
//
// A guest sees the guest panel. A room whose game scene is missing is refused before anything
// is paid; a second tap while an entry is under way does nothing; a refused entry shows
// "could not join" for a moment.
//
// Without "myGameRoomManager" the room page is the nearest GameRoomManager above.
//
// Layout: {"type": "ParticipationManager", "myGameRoomManager": "@../..#GameRoomManager",
//          "urlParticipate": "/app/room/participate/", "noCoinsErrorMessage": "@...", ...}
// with the page's participate button bound to "Participate".
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/object.h"
#include "rooms/participation_method.h"
#include "rooms/room_entry.h"

namespace kivo {

class GameRoomManager;
class MainUiManager;
class KivoCoinsButton;
class KivoTicketsButton;
struct Room;

class ParticipationManager : public RoomParticipation {
  KIVO_COMPONENT(ParticipationManager)
 public:
  static constexpr double kFeedbackSeconds = 5;

  static inline ParticipationMethod selectedMethod = ParticipationMethod::KivoCoins;
  int amount = 0;
  Ref<GameRoomManager> myGameRoomManager;
  Ref<MainUiManager> myUiManager;
  std::string urlParticipate;
  Ref<Object> noCoinsErrorMessage;
  Ref<Object> noTicketsErrorMessage;
  Ref<Object> noPaymentErrorMessage;
  // Shown when the backend refuses the entry.
  Ref<Object> couldNotJoinMessage;
  bool isEndless = false;
  bool participationCompleted = false;
  // The method buttons of the page, which give the price shown now.
  Ref<KivoCoinsButton> coinsButton;
  Ref<KivoTicketsButton> ticketsButton;

  template <class V>
  void Fields(V& v) {
    v.Field("amount", amount);
    v.Field("myGameRoomManager", myGameRoomManager);
    v.Field("urlParticipate", urlParticipate);
    v.Field("noCoinsErrorMessage", noCoinsErrorMessage);
    v.Field("noTicketsErrorMessage", noTicketsErrorMessage);
    v.Field("noPaymentErrorMessage", noPaymentErrorMessage);
    v.Field("couldNotJoinMessage", couldNotJoinMessage);
    v.Field("isEndless", isEndless);
    v.Field("coinsButton", coinsButton);
    v.Field("ticketsButton", ticketsButton);
    v.Op("Participate", &ParticipationManager::Participate);
    v.Op("PlayAgain", &ParticipationManager::PlayAgain);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void OnDisable() override;

  void SetSelectedMethod(ParticipationMethod method, int _amount);
  void Participate() override;
  // The endless entry: ROOM for free, opening SCENENAME.
  void EnterRoom(const Room& room, std::string sceneName) override;
  void ShowFeedback(Ref<Object> _go);
  // The continue page: the room is entered already, its game opens without paying.
  void PlayAgain();
  // The price the page shows now in METHOD's currency (its price label), 0 when none reads.
  int PriceShown(ParticipationMethod method) const;
  // An entry is under way (a second tap is ignored).
  bool Busy() const { return busy_; }

 private:
  void Enter(const Room& room, std::string sceneName);
  Task<> PayWithCoins(Room room, std::string sceneName, int price);
  void PayWithTickets(Room room, std::string sceneName, int price);
  void Joined(const Room& room, const std::string& sceneName, ParticipationMethod paidWith);
  void Refused();
  std::string Address(const std::string& roomId) const;
  bool busy_ = false;
};

}  // namespace kivo
