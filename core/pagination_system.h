#pragma once
// Page-by-page loading of one list: when its scroll view reaches the end of the list, the next
// page is asked of the list's page source, after the source's pause, with a loading row at the
// end of the list when the source shows one. One page load runs at a time; a failed page
// switches the paging off for as long as the screen lives. The mode flags pick the source
// among the five references.
//
// Layout, beside the list's scroll view:
//   {"type": "PaginationSystem", "myScroll": "@../Scroll#ScrollRect", "isNewArrivals": true,
//    "myNewArrivalsFiller": "@RoomLists", "content": "@../Scroll/Viewport/Content",
//    "loadingTemplate": "@prefab:RoomLoadingRow"}
#include "core/page_source.h"
#include "engine/runtime/component.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/object.h"
#include "engine/ui/scroll_rect.h"

namespace kivo {

class PaginationSystem : public Component {
  KIVO_COMPONENT(PaginationSystem)
 public:
  static constexpr int kDefaultPageSize = 50;

  Ref<ui::ScrollRect> myScroll;
  int pageNumber = 0;
  int paginationSize = kDefaultPageSize;
  float scrollThreshold = 0.9f;
  Ref<PageSource> myLeaderboardManager;
  Ref<PageSource> myNewArrivalsFiller;
  Ref<PageSource> myClosedGamesFiller;
  Ref<PageSource> myHistoryManager;
  Ref<PageSource> myWinnersManager;
  bool isLoadingPage = false;
  float previousScrollSize = 1;
  bool isLeaderboard = false;
  bool isNewArrivals = false;
  bool isHistory = false;
  bool isClosedRoom = false;
  bool isWinners = false;
  Ref<Object> content;
  PrefabRef loadingTemplate;
  Ref<Object> go;

  template <class V>
  void Fields(V& v) {
    v.Field("myScroll", myScroll);
    v.Field("pageNumber", pageNumber);
    v.Field("paginationSize", paginationSize);
    v.Field("scrollThreshold", scrollThreshold);
    v.Field("myLeaderboardManager", myLeaderboardManager);
    v.Field("myNewArrivalsFiller", myNewArrivalsFiller);
    v.Field("myClosedGamesFiller", myClosedGamesFiller);
    v.Field("myHistoryManager", myHistoryManager);
    v.Field("myWinnersManager", myWinnersManager);
    v.Field("isLeaderboard", isLeaderboard);
    v.Field("isNewArrivals", isNewArrivals);
    v.Field("isHistory", isHistory);
    v.Field("isClosedRoom", isClosedRoom);
    v.Field("isWinners", isWinners);
    v.Field("content", content);
    v.Field("loadingTemplate", loadingTemplate);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void OnDestroy() override;

  // The scroll view moved to POSITION (normalized; y 0 is the end of the list).
  void OnScrollChanged(Vec2 position);
  // A page load is running.
  bool Loading() const { return static_cast<bool>(loadPageTask_); }
  // No further page of this list while the screen lives.
  void SwitchOff();
  bool switchedOff() const { return switchedOff_; }
  void RemoveLoadingIndicator();
  // The source the mode flags pick; null when its reference is not set.
  PageSource* Source() const;

 private:
  Task<> LoadPage();
  void ShowLoadingRow();
  TaskHandle loadPageTask_;
  int listener_ = 0;
  bool switchedOff_ = false;
};

}  // namespace kivo
