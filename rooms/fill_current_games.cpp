#include "rooms/fill_current_games.h"

#include "core/api.h"
#include "core/constants.h"
#include "core/game_data.h"
#include "core/json_reader.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "rooms/list_request.h"
#include "rooms/spawn_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(FillCurrentGames)

void FillCurrentGames::Start() {
  if (!isBrainko) StartTask(StartGetData(true));
}

Task<> FillCurrentGames::StartGetData(bool spawn) {
  ApiAnswer request = Api::GetDataWithLoadingAsync(Constants::ip + urlcurrentGames + ListLanguageCode());
  ApiText answer = co_await request;
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    co_return;
  }
  GameData* data = gameData ? gameData.Get() : GameData::instance;
  if (data) {
    CatalogueReaders reader;
    if (auto rooms = reader.ParseRoomWithScoreData(*answer)) {
      data->currentGames = GameData::Share(std::move(*rooms));
      finishedGettingGames = true;
    }
  }
  if (spawn && mySpawnManager) mySpawnManager->SpawnCurrentGames();
}

}  // namespace kivo
