/*
 * Runs one whole-list request and publishes its result. StartGetData packs a parser, a fill
 * callback and a card callback into a step for FetchWholeList. The SPAWN flag is captured by the
 * card callback, so a refresh without cards still replaces the list.
 */
#include "rooms/fill_current_games.h"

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

KIVO_REGISTER_COMPONENT(FillCurrentGames)

void FillCurrentGames::Start() {
  if (!isBrainko) StartTask(StartGetData(true));
}

Task<> FillCurrentGames::StartGetData(bool spawn) {
  WholeListStep<RoomWithScoreData> step{
      [](std::string_view text) { return CatalogueReaders().ParseRoomWithScoreData(text); },
      nullptr,
      [this, spawn] {
        if (spawn && mySpawnManager) mySpawnManager->SpawnCurrentGames();
      }};
  step.fill = [this](std::vector<RoomWithScoreData> rooms) {
    GameData* data = CatalogueFor(gameData);
    if (!data) return;
    data->currentGames = GameData::Share(std::move(rooms));
    // Raised after the list is replaced, so a waiter that sees the flag finds the new rooms.
    finishedGettingGames = true;
  };
  Task<> fetch = FetchWholeList(
      Api::GetDataWithLoadingAsync(Constants::ip + urlcurrentGames + ListLanguageCode()),
      std::move(step));
  co_await fetch;
}

}  // namespace kivo
