#pragma once
// Fills the catalogue's new rooms page by page and builds their cards. The first page is asked
// when the screen starts; the paging asks for the next ones when the list is scrolled to its
// end. A page that fails switches the paging off; an empty page keeps the cards already shown
// and ends the paging too (there is nothing further to ask for).
//
// Layout: {"type": "FillNewArrivals", "urlNewArrivals": "/app/room/new/",
//          "mySpawnManager": "@...#SpawnManager", "myPaginationSystem": "@...#PaginationSystem"}
#include <string>

#include "core/page_source.h"

namespace kivo {

class SpawnManager;
class GameData;
class PaginationSystem;

class FillNewArrivals : public PageSource {
  KIVO_COMPONENT(FillNewArrivals)
 public:
  std::string urlNewArrivals;
  Ref<SpawnManager> mySpawnManager;
  Ref<GameData> gameData;
  Ref<PaginationSystem> myPaginationSystem;
  // A page request is running.
  bool fetching = false;

  template <class V>
  void Fields(V& v) {
    v.Field("urlNewArrivals", urlNewArrivals);
    v.Field("mySpawnManager", mySpawnManager);
    v.Field("gameData", gameData);
    v.Field("myPaginationSystem", myPaginationSystem);
  }
  void Start() override;
  // Asks for the paging's next page; the task runs on this filler.
  void Fetch();
  Task<> StartGetData();

  // The paging's source: a pause of 1 s, the loading row, then the next page.
  double PageWait() const override { return 1; }
  bool ShowsLoadingRow() const override { return true; }
  Task<> FetchNextPage(PaginationSystem& paging) override;
};

}  // namespace kivo
