#include "rooms/fill_endless_games.h"

#include "core/api.h"
#include "core/constants.h"
#include "core/game_data.h"
#include "core/json_reader.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "rooms/list_request.h"
#include "rooms/spawn_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(FillEndlessGames)

void FillEndlessGames::Start() { StartTask(StartGetData()); }

Task<> FillEndlessGames::StartGetData() {
  ApiAnswer request = Api::GetDataWithLoadingAsync(Constants::ip + urlEndlessGames + ListLanguageCode());
  ApiText answer = co_await request;
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    co_return;
  }
  GameData* data = gameData ? gameData.Get() : GameData::instance;
  if (data) {
    CatalogueReaders reader;
    if (auto rooms = reader.ParseRoom(*answer)) data->endlessGames = GameData::Share(std::move(*rooms));
  }
  if (mySpawnManager) mySpawnManager->SpawnEndlessGames();
}

}  // namespace kivo
