#pragma once
// A room card: a new or current room, an endless room or a closed room. It keeps the
// catalogue's shared record of its room (and of the room's game) and draws from it: the
// prize, the partner and the game, the entry fees and a live countdown. A tap hands the record
// to the room pages; nothing is read back from the card's labels.
//
// Layout (the card prefabs RoomCard, RoomEndlessCard and RoomClosedCard carry one):
//   {"type": "ProductBehaviour", "itemName": "@./Info/Name#Label", "itemImg": "@./Prize#Image",
//    "coinCost": "@./Fees/Coins#Label", "myTimerProduct": "@./Countdown#TimerProduct", ...}
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "engine/runtime/component.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "rooms/timer_product.h"

namespace kivo {

class JsonReader;
class GameManager;

class ProductBehaviour : public Component {
  KIVO_COMPONENT(ProductBehaviour)
 public:
  Ref<JsonReader> myJsonReader;
  Ref<GameManager> myGameManager;
  Ref<ui::Label> itemName;
  Ref<ui::Label> endlessSloganText;
  Ref<ui::Label> endlessSloganTextLeft;
  Ref<ui::Label> gameName;
  Ref<ui::Label> voucherDescriptionText;
  Ref<ui::Label> coinCost;
  Ref<ui::Label> ticketCost;
  Ref<ui::Image> gameLogoLeft;
  Ref<ui::Image> itemImg;
  Ref<ui::Image> gameLogo;
  Ref<ui::Image> endlessBgImage;
  Ref<ui::Image> partnerLogo;
  std::string itemDescription;
  std::string partnerUrl;
  std::string roomId;
  std::string nameGame;
  bool isPlayed = false;
  std::optional<double> timeNow;  // the room's end date
  int endlessIndex = 0;           // among the endless cards, from 1
  Ref<TimerProduct> myTimerProduct;
  bool isEndless = false;
  // The records the card shows; the game is absent when the catalogue does not list it.
  std::shared_ptr<const Room> room;
  std::shared_ptr<const Game> game;
  std::shared_ptr<const ClosedRooms> closedRoom;

  template <class V>
  void Fields(V& v) {
    v.Field("itemName", itemName);
    v.Field("endlessSloganText", endlessSloganText);
    v.Field("endlessSloganTextLeft", endlessSloganTextLeft);
    v.Field("gameName", gameName);
    v.Field("voucherDescriptionText", voucherDescriptionText);
    v.Field("coinCost", coinCost);
    v.Field("ticketCost", ticketCost);
    v.Field("gameLogoLeft", gameLogoLeft);
    v.Field("itemImg", itemImg);
    v.Field("gameLogo", gameLogo);
    v.Field("endlessBgImage", endlessBgImage);
    v.Field("partnerLogo", partnerLogo);
    v.Field("myTimerProduct", myTimerProduct);
    v.Field("isEndless", isEndless);
    v.Op("SetGameRoomData", &ProductBehaviour::SetGameRoomData);
    v.Op("GoToEndlessGame", &ProductBehaviour::GoToEndlessGame);
    v.Op("SetClosedGameRoomData", &ProductBehaviour::SetClosedGameRoomData);
  }

  // Draws the card from ROOM; GAME's logo, when there is a game, replaces the product's.
  void ShowRoom(std::shared_ptr<const Room> room, std::shared_ptr<const Game> game);
  void ShowClosedRoom(std::shared_ptr<const ClosedRooms> room);

  // The product's operations, kept as adapters over the records.
  // Texts and addresses that are empty are "not given": the card keeps what it shows.
  void SetProductData(std::string_view name, std::string_view voucherDescription,
                      std::string_view logoUrl, std::string_view gameLogoSpriteUrl,
                      std::string_view partnerLogoUrl, int coins, int tickets,
                      std::string_view _itemDescription, std::string_view _nameGame,
                      std::optional<double> _seconds, std::string_view _roomId, bool _isPlayed,
                      std::string_view _partnerUrl, std::string_view _endlessBgUrl,
                      std::string_view _slogan);
  // The card's tap: the room page (or the continue page of a room already played).
  void SetGameRoomData();
  // An endless card's tap.
  void GoToEndlessGame();
  // A closed card's tap: the closed-room page.
  void SetClosedGameRoomData();
  void SetClosedRoomDetails(std::string_view _id, std::string_view _productName,
                            std::string_view _productImg, std::string_view _gameLogo,
                            std::string_view _productLogo);
  // From the image cache, or downloaded and shown when it arrives.
  void LoadImage(std::string_view _name, Ref<ui::Image> _image);
  void SetEndlessGameSlogan(std::string_view _slogan);
  void SetGameNameEndless(std::string_view _gameName);

  // The voucher text as the backend sent it (the label shows it shaped).
  const std::string& voucherDescription() const;

 private:
  void Draw(std::optional<double> end);
  void Download(std::string_view url, Ref<ui::Image> image, bool logFailure);
};

}  // namespace kivo
