/*
 * Loads the winners one page at a time and appends a row for each entry. Start asks for the first
 * page and the paging asks for later ones through FetchNextPage; both go through GetWinners, Fetch
 * and HandleCallBackData. The page number moves on only after a page has been read, so a failed
 * page keeps its number. historyList holds just the latest page, while historyElementsCount adds
 * up all of them and sets the height of the content.
 */
#include "rooms/winners_manager.h"

#include "core/api.h"
#include "core/endpoints.h"
#include "core/json_reader.h"
#include "core/pagination_system.h"
#include "engine/json/record.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "rooms/list_request.h"
#include "rooms/paged_rows.h"
#include "rooms/winners_detail_holder_behaviour.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(WinnersManager)

std::string WinnersManager::DidLoadLayout() {
  if (myObjectToSpawn.Empty()) return "myObjectToSpawn (the row template) is required";
  if (spacingScroll < 0) return "spacingScroll must be 0 or more";
  return {};
}

void WinnersManager::ShowLoading(bool on) {
  Show(loading, on);
}

void WinnersManager::Start() {
  ShowLoading(true);
  jsonReader.Reset(JsonReader::instance);
  GetWinners();
}

void WinnersManager::GetWinners() {
  // One request at a time: a second one would ask for the same page number and add its rows twice.
  if (fetching_) return;
  fetching_ = true;
  StartTask(Fetch());
}

Task<> WinnersManager::Fetch() {
  std::string url =
      Address(endpoints::kWinners, ListLanguageCode() + CurrentPageQuery(myPaginationSystem.Get()));
  log::Info("Winners: " + url);
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  ApiAnswer request = Api::GetDataAsync(url);
  ApiText answer = co_await request;
  // Cleared before the answer is handled, so FetchNextPage stops waiting whether or not the page
  // can be used.
  fetching_ = false;
  HandleCallBackData(std::move(answer));
}

void WinnersManager::HandleCallBackData(std::optional<std::string> response) {
  ShowLoading(true);
  log::Info("Winners: " + response.value_or("(no answer)"));
  if (!response) {
    ShowLoading(false);
    log::Error("Error occurred while retrieving data.");
    if (myPaginationSystem) myPaginationSystem->SwitchOff();
    // The notice is for an empty list only; when a later page fails, the rows already shown stay
    // without it.
    if (historyElementsCount == 0) Show(failedNotice, true);
    return;
  }
  JsonResult<std::vector<WinnersHistory>> page = ListFromJson<WinnersHistory>(*response);
  if (!page) {
    // The same page is asked for at the next end of the list: nothing is loading meanwhile.
    ShowLoading(false);
    log::Error("Failed to parse history data from the response.");
    return;
  }
  historyList = std::move(*page);
  // Two pages of 10 leave 10 entries in historyList and 20 here. The empty notice depends on this
  // total, so an empty later page does not bring it up.
  historyElementsCount += static_cast<int>(historyList.size());
  Show(failedNotice, false);
  Show(emptyNotice, historyElementsCount == 0);
  if (spawnParent) {
    SpawnRows<WinnersDetailHolderBehaviour>(
        world(), myObjectToSpawn, *spawnParent, historyList, rowHeight_, "winner",
        [&](WinnersDetailHolderBehaviour& holder, const WinnersHistory& w) {
          log::Info(w.product.productName + " / " + w.client.score + " / " + w.client.nickname);
          holder.SetDetails(w.product.productName, w.client.nickname, w.product.itemImage,
                            w.client.photo, w.gameLogo, jsonReader.Get());
          holder.SetScore(w.client.score);
        });
    // The rows just built must be reachable too, not only those of the pages before.
    if (!historyList.empty()) AdjustContentHeight(spawnParent.Get());
  }
  ShowLoading(false);
  // The next request builds its address from this number.
  if (myPaginationSystem) ++myPaginationSystem->pageNumber;
}

void WinnersManager::AdjustContentHeight(Object* content) {
  FitContentToRows(content, rowHeight_, spacingScroll, historyElementsCount);
}

void WinnersManager::PageWanted(PaginationSystem&) {
  ShowLoading(true);
}

Task<> WinnersManager::FetchNextPage(PaginationSystem&) {
  GetWinners();
  // Runs before the answer arrives, so it fits the rows already built; HandleCallBackData fits the
  // new ones.
  AdjustContentHeight(spawnParent.Get());
  // The wait goes through a reference rather than the bare pointer, so it also ends when this
  // component is destroyed meanwhile.
  Ref<WinnersManager> self(this);
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  WaitUntil done{[self] { return !self || !self->fetching_; }};
  co_await done;
}

}  // namespace kivo
