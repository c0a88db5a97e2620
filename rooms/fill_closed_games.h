#pragma once
// Fills the catalogue's closed rooms page by page and builds their cards. The first page is asked
// when the screen starts; the paging asks for the next ones when the list is scrolled to its
// end. A page that fails switches the paging off; an empty page keeps the cards already shown
// and ends the paging too (there is nothing further to ask for).
//
// Layout: {"type": "FillClosedGames",
//          "mySpawnManager": "@...#SpawnManager", "myPaginationSystem": "@...#PaginationSystem"}
#include <string>

#include "core/page_source.h"

namespace kivo {

class SpawnManager;
class GameData;
class PaginationSystem;

class FillClosedGames : public PageSource {
  KIVO_COMPONENT(FillClosedGames)
 public:
  Ref<SpawnManager> mySpawnManager;
  Ref<GameData> gameData;
  Ref<PaginationSystem> myPaginationSystem;
  // A page request is running.
  bool fetching = false;

  template <class V>
  void Fields(V& v) {
    v.Field("mySpawnManager", mySpawnManager);
    v.Field("gameData", gameData);
    v.Field("myPaginationSystem", myPaginationSystem);
  }
  void Start() override;
  // Asks for the paging's next page; the task runs on this filler.
  void Fetch();
  Task<> StartGetData();

  // The paging's source: a pause of 3 s, the loading row, then the next page.
  double PageWait() const override { return 3; }
  bool ShowsLoadingRow() const override { return true; }
  Task<> FetchNextPage(PaginationSystem& paging) override;
};

}  // namespace kivo
