#pragma once
// A room's detail page (the main screen has two: a room not yet entered, and the continue
// page of a room already entered): the room's pictures, texts and prices as its card gave
// them, the game's rules from the catalogue, and the scene of the game to load.
//
// Layout: {"type": "GameRoomManager", "gameLogo": "@./Header/GameLogo#Image",
//          "productImg": "@./Prize#Image", "costCoin": "@./Fees/Coins#Label", ...}
#include <optional>
#include <string>
#include <string_view>

#include "core/catalogue.h"
#include "engine/image/sprite_cache.h"
#include "engine/runtime/component.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"

namespace kivo {

class GameData;

class GameRoomManager : public Component {
  KIVO_COMPONENT(GameRoomManager)
 public:
  Ref<ui::Image> gameLogo;
  Ref<ui::Image> partnerLogo;
  Ref<ui::Image> partnerLogo2;
  Ref<ui::Image> productImg;
  Ref<ui::Label> partnerDescription;
  Ref<ui::Label> itemDescription;
  Ref<ui::Label> gameRules;
  Ref<ui::Label> costTicket;
  Ref<ui::Label> costCoin;
  Ref<Object> particateButton;
  std::string sceneName;
  // The partner's page, for the partner logo's link.
  std::string partnerUrl;
  Ref<GameData> gameData;

  template <class V>
  void Fields(V& v) {
    v.Field("gameLogo", gameLogo);
    v.Field("partnerLogo", partnerLogo);
    v.Field("partnerLogo2", partnerLogo2);
    v.Field("productImg", productImg);
    v.Field("partnerDescription", partnerDescription);
    v.Field("itemDescription", itemDescription);
    v.Field("gameRules", gameRules);
    v.Field("costTicket", costTicket);
    v.Field("costCoin", costCoin);
    v.Field("particateButton", particateButton);
    v.Field("sceneName", sceneName);
    v.Field("gameData", gameData);
    v.Op("Participate", &GameRoomManager::Participate);
  }

  // The page for ROOM of GAME (none when the catalogue lacks it: the page then looks the game
  // up by the room's game name), with the card's pictures; stores the room's id under "roomId".
  void ShowRoom(const Room& room, const Game* game, SpriteRef gameLogoArg, SpriteRef partnerLogoArg,
                SpriteRef productImgArg);
  // The product's operation, kept as an adapter over the record.
  // Pictures that are empty and texts that are empty are not given: the page keeps its own.
  void SetGameRoomData(SpriteRef gameLogoArg, SpriteRef partnerLogoArg, SpriteRef productImgArg,
                       std::string_view costTicketArg, std::string_view costCoinArg,
                       std::string_view partnerDescriptionArg, std::string_view itemDescriptionArg,
                       std::string_view gameName, std::string_view _roomId, bool _isPlayed);
  // Loads the room's game (an empty or unknown scene name loads nothing and says so).
  void Participate();
  // The room the page shows; none before a card gave one.
  const Room* room() const { return room_ ? &*room_ : nullptr; }
  // The scene name names a scene of the build order.
  bool HasGameScene() const;

 private:
  std::optional<Room> room_;
  void Fill(SpriteRef gameLogoArg, SpriteRef partnerLogoArg, SpriteRef productImgArg,
            std::string_view costTicketArg, std::string_view costCoinArg,
            std::string_view partnerDescriptionArg, std::string_view itemDescriptionArg,
            std::string_view _roomId);
  void ShowGame(const Game* game, std::string_view gameName);
};

}  // namespace kivo
