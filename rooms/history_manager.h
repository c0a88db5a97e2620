#pragma once
// The player's coin history, page by page: the first page when the page first shows, each
// later one when the list is scrolled to its end (after a second's pause). A page that fails
// switches the paging off and keeps the rows shown; one that cannot be read is asked for again
// at the next end of the list. A guest has no history: the guest panel shows and nothing is
// sent.
//
// Layout, on the history page:
//   {"type": "HistoryManager", "myPaginationSystem": "@...#PaginationSystem",
//    "myObjectToSpawn": "@prefab:HistoryRow", "spawnParent": "@.../Viewport/Content",
//    "spacingScroll": 24, "emptyNotice": "@Empty", "failedNotice": "@Failed"}
// with the PaginationSystem's "isHistory" and "myHistoryManager" pointing back at it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/page_source.h"
#include "engine/runtime/layout.h"

namespace kivo {

class PaginationSystem;

// One entry of the history answer.
struct HistoryDetails {
  std::string timestamp;
  std::string transactionType;
  std::string description;
  int32_t kivoCoinAmount = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("timestamp", timestamp);
    v.Field("transactionType", transactionType);
    v.Field("description", description);
    v.Field("kivoCoinAmount", kivoCoinAmount);
  }
};

class HistoryManager : public PageSource {
  KIVO_COMPONENT(HistoryManager)
 public:
  Ref<PaginationSystem> myPaginationSystem;
  std::vector<HistoryDetails> historyList;
  PrefabRef myObjectToSpawn;
  Ref<Object> spawnParent;
  int spacingScroll = 0;
  int historyElementsCount = 0;
  // Shown when the first page holds nothing, and when it could not be fetched.
  Ref<Object> emptyNotice;
  Ref<Object> failedNotice;

  template <class V>
  void Fields(V& v) {
    v.Field("myPaginationSystem", myPaginationSystem);
    v.Field("myObjectToSpawn", myObjectToSpawn);
    v.Field("spawnParent", spawnParent);
    v.Field("spacingScroll", spacingScroll);
    v.Field("emptyNotice", emptyNotice);
    v.Field("failedNotice", failedNotice);
  }
  std::string DidLoadLayout() override;
  void OnEnable() override;
  void Start() override;

  // Asks for the paging's current page; the answer goes to HandleCallBackData.
  void GetUserHistory();
  void HandleCallBackData(std::optional<std::string> response);
  // CONTENT's height becomes (row height + spacingScroll) x the rows built; its width stays.
  void AdjustContentHeight(Object* content);

  // The paging's source: a second's pause, no loading row, then the page.
  double PageWait() const override { return 1; }
  bool ShowsLoadingRow() const override { return false; }
  Task<> FetchNextPage(PaginationSystem& paging) override;

 private:
  static bool IsGuest();
  Task<> Fetch();
  bool fetching_ = false;
  float rowHeight_ = 0;
};

}  // namespace kivo
