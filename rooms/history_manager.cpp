/*
 * Loads a player's coin history page by page and builds its rows under spawnParent. Start and
 * FetchNextPage both go through GetUserHistory, which runs Fetch; its answer ends in
 * HandleCallBackData, where rows are built and the paging's page number moves on. fetching_ keeps
 * requests from overlapping, and historyElementsCount carries the row total across pages.
 */
#include "rooms/history_manager.h"

#include "core/api.h"
#include "core/endpoints.h"
#include "core/main_ui_manager.h"
#include "core/pagination_system.h"
#include "core/store_keys.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "rooms/history_detail_holder_behaviour.h"
#include "rooms/list_request.h"
#include "rooms/paged_rows.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(HistoryManager)

std::string HistoryManager::DidLoadLayout() {
  if (myObjectToSpawn.Empty()) return "myObjectToSpawn (the row template) is required";
  if (spacingScroll < 0) return "spacingScroll must be 0 or more";
  return {};
}

// Without a local store there is no client id to read, so that counts as a guest too.
bool HistoryManager::IsGuest() {
  LocalStore* store = LocalStore::Current();
  return !store || store->GetString(keys::kClientId).empty();
}

void HistoryManager::OnEnable() {
  if (!IsGuest()) return;
  // A guest has no history to ask for: every visit offers the sign-up instead.
  if (MainUiManager::instance)
    MainUiManager::instance->ShowGuestPanel();
  else
    log::Warning("No main screen manager: the guest panel cannot show.");
}

void HistoryManager::Start() {
  if (IsGuest()) {
    if (myPaginationSystem) myPaginationSystem->SwitchOff();
    return;
  }
  GetUserHistory();
}

void HistoryManager::GetUserHistory() {
  // A second request now would ask for the same page, since pageNumber moves only once an answer
  // has been read.
  if (fetching_) return;
  fetching_ = true;
  StartTask(Fetch());
}

Task<> HistoryManager::Fetch() {
  std::string url = Address(endpoints::kHistory, CurrentPageQuery(myPaginationSystem.Get()));
  log::Info("History: " + url);
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  ApiAnswer request = Api::GetDataAsync(url);
  ApiText answer = co_await request;
  // Cleared before the answer is handled, so the early returns for a failed or unreadable page
  // still leave the next request possible.
  fetching_ = false;
  HandleCallBackData(std::move(answer));
}

void HistoryManager::HandleCallBackData(std::optional<std::string> response) {
  log::Info("History: " + response.value_or("(no answer)"));
  if (!response) {
    log::Error("Error occurred while retrieving data.");
    if (myPaginationSystem) myPaginationSystem->SwitchOff();
    if (historyElementsCount == 0) Show(failedNotice, true);
    return;
  }
  JsonResult<std::vector<HistoryDetails>> page = ListFromJson<HistoryDetails>(*response);
  if (!page) {
    log::Error("Failed to parse history data from the response.");
    return;
  }
  historyList = std::move(*page);
  // Runs over all pages while historyList holds just the latest: pages of 10 and 4 entries give a
  // count of 14 and a list of 4.
  historyElementsCount += static_cast<int>(historyList.size());
  Show(failedNotice, false);
  Show(emptyNotice, historyElementsCount == 0);
  if (spawnParent) {
    SpawnRows<HistoryDetailHolderBehaviour>(
        world(), myObjectToSpawn, *spawnParent, historyList, rowHeight_, "history",
        [&](HistoryDetailHolderBehaviour& holder, const HistoryDetails& entry) {
          holder.SetDetails(entry.description, entry.timestamp, entry.kivoCoinAmount,
                            entry.transactionType);
        });
    // The rows just built must be reachable too, not only those of the pages before.
    if (!historyList.empty()) AdjustContentHeight(spawnParent.Get());
  }
  if (myPaginationSystem) ++myPaginationSystem->pageNumber;
}

void HistoryManager::AdjustContentHeight(Object* content) {
  FitContentToRows(content, rowHeight_, spacingScroll, historyElementsCount);
}

Task<> HistoryManager::FetchNextPage(PaginationSystem&) {
  GetUserHistory();
  // Sizes the content for the rows counted so far; if the answer brings more, HandleCallBackData
  // sizes it again.
  AdjustContentHeight(spawnParent.Get());
  // Lets the wait end when the manager is gone, instead of reading fetching_ through a dead
  // pointer.
  Ref<HistoryManager> self(this);
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  WaitUntil done{[self] { return !self || !self->fetching_; }};
  co_await done;
}

}  // namespace kivo
