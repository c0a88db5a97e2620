/*
 * Loads the closed rooms page by page into the catalogue and has them spawned. Start and
 * FetchNextPage both go through Fetch, and StartGetData hands LoadNextPage the parser, the target
 * list, the spawning step and the fetching flag.
 */
#include "rooms/fill_closed_games.h"

#include "core/api.h"
#include "core/endpoints.h"
#include "core/game_data.h"
#include "core/json_reader.h"
#include "core/pagination_system.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "rooms/list_request.h"
#include "rooms/paged_list.h"
#include "rooms/spawn_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(FillClosedGames)

void FillClosedGames::Start() {
  Fetch();
  // The list starts again with this screen; the first page is already on its way.
  if (GameData* data = CatalogueFor(gameData)) data->closedRooms.clear();
}

Task<> FillClosedGames::FetchNextPage(PaginationSystem&) {
  Fetch();
  // The wait can outlast this component, so it watches a Ref and ends when that is empty or
  // fetching is false.
  Ref<FillClosedGames> self(this);
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  WaitUntil done{[self] { return !self || !self->fetching; }};
  co_await done;
}

void FillClosedGames::Fetch() {
  // Raised before the task starts; otherwise FetchNextPage could find it false and return at once.
  fetching = true;
  StartTask(StartGetData());
}

Task<> FillClosedGames::StartGetData() {
  PageStep<ClosedRooms> step{
      &myPaginationSystem,
      Address(endpoints::kClosedRooms, ListLanguageCode()),
      [](std::string_view text) { return CatalogueReaders().ParseClosedRoom(text); },
      [this] {
        GameData* data = CatalogueFor(gameData);
        return data ? &data->closedRooms : nullptr;
      },
      [this](int first) {
        if (mySpawnManager) mySpawnManager->SpawnClosedRooms(first);
      },
      &fetching};
  Task<> page = LoadNextPage(std::move(step));
  co_await page;
}

}  // namespace kivo
