#include "rooms/game_room_manager.h"

#include "core/game_data.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "rooms/product_behaviour.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GameRoomManager)

void GameRoomManager::SetGameRoomData(SpriteRef gameLogoArg, SpriteRef partnerLogoArg,
                                      SpriteRef productImgArg, std::string_view costTicketArg,
                                      std::string_view costCoinArg,
                                      std::string_view partnerDescriptionArg,
                                      std::string_view itemDescriptionArg,
                                      std::string_view gameName, std::string_view _roomId,
                                      bool) {
  if (LocalStore* store = LocalStore::Current()) {
    store->SetString(keys::kRoomId, _roomId);
    store->Save();
  }
  if (gameLogo && gameLogoArg) gameLogo->sprite = gameLogoArg;
  if (partnerLogoArg) {
    if (partnerLogo) partnerLogo->sprite = partnerLogoArg;
    if (partnerLogo2) partnerLogo2->sprite = partnerLogoArg;
  }
  if (productImg && productImgArg) productImg->sprite = productImgArg;
  if (!costTicketArg.empty() && costTicket) costTicket->SetText(std::string(costTicketArg));
  if (!costCoinArg.empty() && costCoin) costCoin->SetText(std::string(costCoinArg));
  if (!partnerDescriptionArg.empty())
    ProductBehaviour::SetShownText(partnerDescription.Get(), partnerDescriptionArg);
  if (!itemDescriptionArg.empty())
    ProductBehaviour::SetShownText(itemDescription.Get(), itemDescriptionArg);

  GameData* data = gameData ? gameData.Get() : GameData::instance;
  if (data) {
    for (auto& game : data->games) {
      if (game->nameGame != gameName) continue;
      ProductBehaviour::SetShownText(gameRules.Get(), game->gameRules);
      sceneName = game->gameLink;
      return;
    }
  }
  std::string logoName = gameLogo && gameLogo->sprite ? gameLogo->sprite.path : std::string();
  log::Warning("Game data not found for game logo: " + logoName);
}

void GameRoomManager::Participate() {
  if (sceneName.empty()) {
    log::Warning("No game scene for this room.");
    return;
  }
  world().LoadScene(sceneName);
}

}  // namespace kivo
