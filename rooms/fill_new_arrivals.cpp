/*
 * Loads the new rooms one page at a time. The screen's start and the paging both go through Fetch,
 * which raises the fetching flag and starts StartGetData. That task hands LoadNextPage the
 * address, the parser, the target list, the card builder and a pointer to the flag, which
 * FetchNextPage waits on.
 */
#include "rooms/fill_new_arrivals.h"

#include "core/api.h"
#include "core/constants.h"
#include "core/game_data.h"
#include "core/json_reader.h"
#include "core/pagination_system.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "rooms/list_request.h"
#include "rooms/paged_list.h"
#include "rooms/spawn_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(FillNewArrivals)

void FillNewArrivals::Start() {
  Fetch();
  // The list starts again with this screen; the first page is already on its way.
  if (GameData* data = CatalogueFor(gameData)) data->newArrivals.clear();
}

Task<> FillNewArrivals::FetchNextPage(PaginationSystem&) {
  Fetch();
  // The wait can outlast this filler; the Ref then reads null and ends it before the flag is
  // touched.
  Ref<FillNewArrivals> self(this);
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  WaitUntil done{[self] { return !self || !self->fetching; }};
  co_await done;
}

void FillNewArrivals::Fetch() {
  // Raised before the task starts, so FetchNextPage cannot find it still false and return early.
  fetching = true;
  StartTask(StartGetData());
}

Task<> FillNewArrivals::StartGetData() {
  PageStep<Room> step{&myPaginationSystem,
                      Constants::ip + urlNewArrivals + ListLanguageCode(),
                      [](std::string_view text) { return CatalogueReaders().ParseRoom(text); },
                      [this] {
                        GameData* data = CatalogueFor(gameData);
                        return data ? &data->newArrivals : nullptr;
                      },
                      [this](int first) {
                        if (mySpawnManager) mySpawnManager->SpawnProductButtons(first);
                      },
                      &fetching};
  Task<> page = LoadNextPage(std::move(step));
  co_await page;
}

}  // namespace kivo
