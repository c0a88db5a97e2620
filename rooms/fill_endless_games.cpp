/*
 * Loads the endless rooms in one request and replaces the catalogue's list with them. Start
 * launches StartGetData, which gives FetchWholeList a parser and callbacks for filling, card
 * building and an unreachable backend.
 */
#include "rooms/fill_endless_games.h"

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

KIVO_REGISTER_COMPONENT(FillEndlessGames)

void FillEndlessGames::Start() {
  StartTask(StartGetData());
}

Task<> FillEndlessGames::StartGetData() {
  WholeListStep<Room> step{[](std::string_view text) { return CatalogueReaders().ParseRoom(text); },
                           nullptr,
                           [this] {
                             if (mySpawnManager) mySpawnManager->SpawnEndlessGames();
                           }};
  // Offline with nothing known: the page says there is nothing rather than stay blank.
  step.unreachable = [this] {
    GameData* data = CatalogueFor(gameData);
    // Rooms from an earlier load are left alone; the spawn runs here only for an empty list.
    if (data && data->endlessGames.empty() && mySpawnManager) mySpawnManager->SpawnEndlessGames();
  };
  step.fill = [this](std::vector<Room> rooms) {
    GameData* data = CatalogueFor(gameData);
    if (!data) return;
    data->endlessGames = GameData::Share(std::move(rooms));
  };
  // Kept in a named local, as GCC 12 destroys temporaries of a co_await expression twice.
  Task<> fetch = FetchWholeList(
      Api::GetDataWithLoadingAsync(Constants::ip + urlEndlessGames + ListLanguageCode()),
      std::move(step));
  co_await fetch;
}

}  // namespace kivo
