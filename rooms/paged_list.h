#pragma once
// One page of a paged room list, shared by the fillers of new rooms and closed rooms: the
// request with its page query, a failure or an empty page ending the paging, and the page's
// records appended to the catalogue list before its cards are made.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api.h"
#include "core/pagination_system.h"
#include "engine/runtime/log.h"
#include "engine/runtime/ref.h"
#include "engine/runtime/task.h"
#include "rooms/list_request.h"

namespace kivo {

template <class Record>
struct PageStep {
  Ref<PaginationSystem>* paging;  // the filler's own reference: it outlives the task
  std::string address;            // everything before the page query
  std::function<std::optional<std::vector<Record>>(std::string_view)> parse;
  // The catalogue list the page joins; null when there is no catalogue.
  std::function<std::vector<std::shared_ptr<Record>>*()> list;
  std::function<void(int firstIndex)> spawn;
  bool* fetching;
};

template <class Record>
Task<> LoadNextPage(PageStep<Record> step) {
  *step.fetching = true;
  PaginationSystem* paging = step.paging->Get();
  int page = paging ? paging->pageNumber : 0;
  int size = paging ? paging->paginationSize : PaginationSystem::kDefaultPageSize;
  // Named: GCC 12 destroys temporaries of a co_await expression twice.
  ApiAnswer request = Api::GetDataAsync(step.address + PagingQuery(page, size));
  ApiText answer = co_await request;
  paging = step.paging->Get();
  if (paging) paging->RemoveLoadingIndicator();
  if (!answer) {
    log::Error("Error occurred while retrieving data.");
    if (paging) paging->SwitchOff();
    // Nothing shown yet: the list's empty text instead of a blank list.
    if (auto* list = step.list(); list && list->empty()) step.spawn(0);
    *step.fetching = false;
    co_return;
  }
  auto records = step.parse(*answer);
  auto* list = step.list();
  if (records && records->empty()) {
    // The end of the list: the cards shown stay, and no further page is asked for.
    if (paging) paging->SwitchOff();
    if (list && list->empty()) step.spawn(0);
    *step.fetching = false;
    co_return;
  }
  if (list && records)
    for (auto& r : records.value()) list->push_back(std::make_shared<Record>(std::move(r)));
  step.spawn(page * size);
  if (paging) ++paging->pageNumber;
  *step.fetching = false;
}

}  // namespace kivo
