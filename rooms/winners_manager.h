#pragma once
// The winners of closed rooms, page by page, in the interface language: the first page when
// the page first shows, each later one when the list is scrolled to its end (the loading
// indicator shows, then the page is asked for after two seconds). A page that fails switches
// the paging off and keeps the rows shown; one that cannot be read is asked for again at the
// next end of the list. Winners are public: a guest sees them too.
//
// Layout, on the winners page:
//   {"type": "WinnersManager", "myPaginationSystem": "@...#PaginationSystem",
//    "myObjectToSpawn": "@prefab:WinnerRow", "spawnParent": "@.../Viewport/Content",
//    "spacingScroll": 24, "loading": "@Loading", "emptyNotice": "@Empty",
//    "failedNotice": "@Failed"}
// with the PaginationSystem's "isWinners" and "myWinnersManager" pointing back at it.
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "core/page_source.h"
#include "engine/runtime/layout.h"

namespace kivo {

class JsonReader;
class PaginationSystem;

// The winner's part of a winners entry: the player record, of which these members are shown.
struct WinnerClient {
  std::string nickname;
  std::string photo;
  std::string score;

  template <class V>
  void Fields(V& v) {
    v.Field("nickname", nickname);
    v.Field("photo", photo);
    v.Field("score", score);
  }
};

// One entry of the winners answer.
struct WinnersHistory {
  Product product;
  WinnerClient client;
  std::string gameLogo;

  template <class V>
  void Fields(V& v) {
    v.Field("product", product);
    v.Field("client", client);
    v.Field("gameLogo", gameLogo);
  }
};

class WinnersManager : public PageSource {
  KIVO_COMPONENT(WinnersManager)
 public:
  Ref<PaginationSystem> myPaginationSystem;
  std::vector<WinnersHistory> historyList;
  PrefabRef myObjectToSpawn;
  Ref<Object> spawnParent;
  int spacingScroll = 0;
  int historyElementsCount = 0;
  Ref<JsonReader> jsonReader;
  Ref<Object> loading;
  // Shown when the first page holds nothing, and when it could not be fetched.
  Ref<Object> emptyNotice;
  Ref<Object> failedNotice;

  template <class V>
  void Fields(V& v) {
    v.Field("myPaginationSystem", myPaginationSystem);
    v.Field("myObjectToSpawn", myObjectToSpawn);
    v.Field("spawnParent", spawnParent);
    v.Field("spacingScroll", spacingScroll);
    v.Field("loading", loading);
    v.Field("emptyNotice", emptyNotice);
    v.Field("failedNotice", failedNotice);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  // Asks for the paging's current page; the answer goes to HandleCallBackData.
  void GetWinners();
  void HandleCallBackData(std::optional<std::string> response);
  void AdjustContentHeight(Object* content);

  // The paging's source: the loading indicator at once, a pause of 2 s, then the page.
  double PageWait() const override { return 2; }
  bool ShowsLoadingRow() const override { return false; }
  void PageWanted(PaginationSystem&) override;
  Task<> FetchNextPage(PaginationSystem& paging) override;

 private:
  Task<> Fetch();
  void ShowLoading(bool on);
  bool fetching_ = false;
  float rowHeight_ = 0;
};

}  // namespace kivo
