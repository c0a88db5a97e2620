#include "rooms/fill_new_arrivals.h"

#include "core/api.h"
#include "core/constants.h"
#include "core/game_data.h"
#include "core/json_reader.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "rooms/list_request.h"
#include "rooms/pagination_system.h"
#include "rooms/spawn_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(FillNewArrivals)

void FillNewArrivals::Start() {
  Fetch();
  // The list starts again with this screen; the first page is already on its way.
  if (GameData* data = gameData ? gameData.Get() : GameData::instance) data->newArrivals.clear();
}

void FillNewArrivals::Fetch() {
  fetching = true;
  StartTask(StartGetData());
}

Task<> FillNewArrivals::StartGetData() {
  fetching = true;
  PaginationSystem* paging = myPaginationSystem.Get();
  int page = paging ? paging->pageNumber : 0;
  int size = paging ? paging->paginationSize : PaginationSystem::kDefaultPageSize;
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  ApiAnswer request = Api::GetDataAsync(Constants::ip + urlNewArrivals + ListLanguageCode() +
                                        PagingQuery(page, size));
  ApiText answer = co_await request;
  paging = myPaginationSystem.Get();
  if (paging) paging->RemoveLoadingIndicator();
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    if (paging) paging->SwitchOff();
    fetching = false;
    co_return;
  }
  GameData* data = gameData ? gameData.Get() : GameData::instance;
  CatalogueReaders reader;
  auto rooms = reader.ParseRoom(*answer);
  if (rooms && rooms->empty()) {
    // The end of the list: the cards shown stay, and no further page is asked for.
    if (paging) paging->SwitchOff();
    if (data && data->newArrivals.empty() && mySpawnManager) mySpawnManager->SpawnProductButtons(0);
    fetching = false;
    co_return;
  }
  if (data && rooms)
    for (auto& room : GameData::Share(std::move(*rooms))) data->newArrivals.push_back(room);
  if (mySpawnManager) mySpawnManager->SpawnProductButtons(page * size);
  if (paging) ++paging->pageNumber;
  fetching = false;
}

}  // namespace kivo
