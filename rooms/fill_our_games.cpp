#include "rooms/fill_our_games.h"

#include <algorithm>

#include "core/api.h"
#include "core/constants.h"
#include "core/game_data.h"
#include "core/json_reader.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "rooms/list_request.h"
#include "rooms/spawn_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(FillOurGames)

void FillOurGames::Start() { StartTask(StartGetData()); }

void FillOurGames::SortGames(std::vector<std::shared_ptr<Game>>& games) {
  std::stable_partition(games.begin(), games.end(), [](auto& g) { return !g->locked; });
}

Task<> FillOurGames::StartGetData() {
  ApiAnswer request = Api::GetDataWithoutTokenAsync(Constants::ip + urlGames + ListLanguageCode());
  ApiText answer = co_await request;
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    co_return;
  }
  GameData* data = gameData ? gameData.Get() : GameData::instance;
  if (data) {
    CatalogueReaders reader;
    if (auto games = reader.ParseGame(*answer)) {
      data->games = GameData::Share(std::move(*games));
      SortGames(data->games);
    }
  }
  if (mySpawnManager) mySpawnManager->SpawnGameButtons();
}

}  // namespace kivo
