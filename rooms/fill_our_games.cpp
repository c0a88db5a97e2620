/*
 * Loads all games in one request, shares them into the catalogue and puts the unlocked ones first.
 * The sort works on the catalogue's own list, so its other readers get the same order as the
 * tiles.
 */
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
#include "rooms/whole_list.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(FillOurGames)

void FillOurGames::Start() {
  StartTask(StartGetData());
}

void FillOurGames::SortGames(std::vector<std::shared_ptr<Game>>& games) {
  // The partition is stable, so the backend's order survives within each group: locked A, open B,
  // locked C, open D becomes B, D, A, C. Each entry must be non-null, as the test dereferences it.
  std::stable_partition(games.begin(), games.end(), [](auto& g) { return !g->locked; });
}

Task<> FillOurGames::StartGetData() {
  WholeListStep<Game> step{[](std::string_view text) { return CatalogueReaders().ParseGame(text); },
                           nullptr,
                           [this] {
                             if (mySpawnManager) mySpawnManager->SpawnGameButtons();
                           }};
  step.fill = [this](std::vector<Game> games) {
    GameData* data = CatalogueFor(gameData);
    if (!data) return;
    data->games = GameData::Share(std::move(games));
    SortGames(data->games);
  };
  Task<> fetch =
      FetchWholeList(Api::GetDataWithoutTokenAsync(Constants::ip + urlGames + ListLanguageCode()),
                     std::move(step));
  co_await fetch;
}

}  // namespace kivo
