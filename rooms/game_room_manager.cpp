/*
 * Fills a room's detail page and starts its game. ShowRoom takes a full record and SetGameRoomData
 * loose values, but both set room_, then call Fill for the store, pictures and texts, and ShowGame
 * for the rules and the scene name. Participate later works from the room_ and sceneName they
 * left.
 */
#include "rooms/game_room_manager.h"

#include "core/game_data.h"
#include "core/game_session.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GameRoomManager)

void GameRoomManager::ShowRoom(const Room& room, const Game* game, SpriteRef gameLogoArg,
                               SpriteRef partnerLogoArg, SpriteRef productImgArg) {
  // A room without a product gets a default one, so the two descriptions can be read below without
  // a check.
  const Product prize = room.product.value_or(Product{});
  room_ = room;
  // The fees pass through to_string, so a free room gives "0" and not an empty text, and Fill
  // replaces the previous room's price.
  Fill(std::move(gameLogoArg), std::move(partnerLogoArg), std::move(productImgArg),
       std::to_string(room.registerFeeTicket), std::to_string(room.registerFeeCoin),
       prize.VoucherDescription, prize.description, room.id);
  ShowGame(game, room.gameName);
}

void GameRoomManager::SetGameRoomData(SpriteRef gameLogoArg, SpriteRef partnerLogoArg,
                                      SpriteRef productImgArg, std::string_view costTicketArg,
                                      std::string_view costCoinArg,
                                      std::string_view partnerDescriptionArg,
                                      std::string_view itemDescriptionArg,
                                      std::string_view gameName, std::string_view _roomId, bool) {
  GameData* data = gameData ? gameData.Get() : GameData::instance;
  std::shared_ptr<Room> known = data ? data->FindRoomById(_roomId) : nullptr;
  if (known) {
    // A copy, so the page's record stays as it is when the catalogue's list is replaced.
    room_ = *known;
  } else {
    // For an unknown id a fresh record with just id and name takes the place of the previous room,
    // whose other values would otherwise reach GameSession::Begin.
    room_ = Room{};
    room_->id = std::string(_roomId);
    room_->gameName = std::string(gameName);
  }
  Fill(std::move(gameLogoArg), std::move(partnerLogoArg), std::move(productImgArg), costTicketArg,
       costCoinArg, partnerDescriptionArg, itemDescriptionArg, _roomId);
  ShowGame(nullptr, gameName);
}

void GameRoomManager::Fill(SpriteRef gameLogoArg, SpriteRef partnerLogoArg, SpriteRef productImgArg,
                           std::string_view costTicketArg, std::string_view costCoinArg,
                           std::string_view partnerDescriptionArg,
                           std::string_view itemDescriptionArg, std::string_view _roomId) {
  // Without a store the id is not kept, but the page is still filled.
  if (LocalStore* store = LocalStore::Current()) {
    store->SetString(keys::kRoomId, _roomId);
    store->Save();
  }
  if (gameLogo && gameLogoArg) gameLogo->sprite = gameLogoArg;
  // One partner picture serves two images, and either may be absent from the layout.
  if (partnerLogoArg) {
    if (partnerLogo) partnerLogo->sprite = partnerLogoArg;
    if (partnerLogo2) partnerLogo2->sprite = partnerLogoArg;
  }
  if (productImg && productImgArg) productImg->sprite = productImgArg;
  if (!costTicketArg.empty() && costTicket) costTicket->SetText(std::string(costTicketArg));
  if (!costCoinArg.empty() && costCoin) costCoin->SetText(std::string(costCoinArg));
  if (!partnerDescriptionArg.empty())
    SetShapedText(partnerDescription.Get(), partnerDescriptionArg);
  if (!itemDescriptionArg.empty()) SetShapedText(itemDescription.Get(), itemDescriptionArg);
}

void GameRoomManager::ShowGame(const Game* game, std::string_view gameName) {
  // The lookup runs only when the caller brought no record. The name must match exactly, and the
  // first match wins.
  if (!game) {
    GameData* data = gameData ? gameData.Get() : GameData::instance;
    if (data)
      for (auto& g : data->games)
        if (g->nameGame == gameName) {
          // A borrowed pointer: the catalogue's list keeps the game alive, and it is not held
          // beyond this call.
          game = g.get();
          break;
        }
  }
  if (game) {
    SetShapedText(gameRules.Get(), game->gameRules);
    sceneName = game->gameLink;
    return;
  }
  std::string logoName = gameLogo && gameLogo->sprite ? gameLogo->sprite.path : std::string();
  log::Warning("Game data not found for game logo: " + logoName);
  // The previous room's scene would take this room's fee and open another game.
  sceneName.clear();
}

bool GameRoomManager::HasGameScene() const {
  // Index 0 is a valid scene, so only a negative index counts as unknown.
  return !sceneName.empty() && world().SceneIndex(sceneName) >= 0;
}

void GameRoomManager::Participate() {
  if (!HasGameScene()) {
    log::Warning("No game scene for this room: \"" + sceneName + "\"");
    return;
  }
  // A room already entered is played again without paying.
  if (room_) GameSession::Begin(*room_, ParticipationMethod::none);
  // Loaded after Begin, so the session is set before the game's scene is asked for.
  world().LoadScene(sceneName);
}

}  // namespace kivo
