/*
 * Asks for a list's next page when the player scrolls to its end. Start attaches the scroll
 * listener, OnScrollChanged decides whether a page is due, and LoadPage pauses and then calls the
 * filler or manager chosen by the screen's flags. For the room lists, the shared page loader calls
 * back here to remove the loading indicator, advance the page number or switch the paging off.
 */
#include "rooms/pagination_system.h"

#include <cmath>

#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "rooms/fill_closed_games.h"
#include "rooms/fill_new_arrivals.h"
#include "rooms/room_pages.h"
#include "rooms/text_join.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(PaginationSystem)

namespace {

// Pages of later screens are reached by the operations their layouts bind.
void CallOp(const Ref<Component>& target, std::string_view op, OpValue arg = {}) {
  RoomPages::CallOperation(target.Get(), op, std::move(arg));
}

}  // namespace

std::string PaginationSystem::DidLoadLayout() {
  if (paginationSize <= 0) return "paginationSize must be above 0";
  return {};
}

void PaginationSystem::Start() {
  if (!myScroll) return;
  previousScrollSize = myScroll->verticalNormalizedPosition();
  // The listener holds a Ref and tests it, so an event arriving after this component is gone does
  // nothing.
  Ref<PaginationSystem> self(this);
  listener_ = myScroll->onValueChanged.AddListener([self](Vec2 p) {
    if (self) self->OnScrollChanged(p);
  });
}

void PaginationSystem::OnDestroy() {
  if (myScroll && listener_) myScroll->onValueChanged.RemoveListener(listener_);
  listener_ = 0;
}

void PaginationSystem::SwitchOff() {
  // The flag refuses further pages even if a scroll event still comes through; clearing the id
  // below keeps OnDestroy from removing the listener again.
  switchedOff_ = true;
  if (myScroll && listener_) myScroll->onValueChanged.RemoveListener(listener_);
  listener_ = 0;
}

void PaginationSystem::RemoveLoadingIndicator() {
  if (go) world().Destroy(go.Get());
  go.Reset(nullptr);
}

void PaginationSystem::OnScrollChanged(Vec2 position) {
  float y = position.y;
  bool guarded = (isLeaderboard || isClosedRoom) && isLoadingPage;
  // Movements of 0.001 or less are ignored, so repeated events at the end start no new page: going
  // from 0.05 to 0 loads one, from 0.0005 to 0 does not.
  if (!switchedOff_ && y <= 0 && !Loading() && std::fabs(y - previousScrollSize) > 0.001f &&
      !guarded)
    loadPageTask_ = StartTask(LoadPage());
  previousScrollSize = y;
}

Task<> PaginationSystem::WaitForFiller(bool newArrivals) {
  if (loadingTemplate.Empty() == false && content) {
    go.Reset(world().layouts().Instantiate(loadingTemplate, content.Get()));
    if (go) go->SetAsLastSibling();
  }
  if (newArrivals) {
    Ref<FillNewArrivals> filler = myNewArrivalsFiller;
    if (!filler) co_return;
    // The wait that follows relies on Fetch raising its fetching flag before it returns; otherwise
    // it would end at once. It also ends when the filler is destroyed, so the task cannot hang on
    // it.
    filler->Fetch();
    // Named: GCC 12 destroys temporaries of a co_await expression twice.
    WaitUntil done{[filler] { return !filler || !filler->fetching; }};
    co_await done;
  } else {
    Ref<FillClosedGames> filler = myClosedGamesFiller;
    if (!filler) co_return;
    filler->Fetch();
    WaitUntil done{[filler] { return !filler || !filler->fetching; }};
    co_await done;
  }
}

Task<> PaginationSystem::LoadPage() {
  isLoadingPage = true;
  // The flags are tested in this order and the first one set wins.
  if (isLeaderboard) {
    co_await WaitSeconds{0.5};
    CallOp(myLeaderboardManager, "UpdateLeaderboardDisplay");
  } else if (isNewArrivals) {
    co_await WaitSeconds{1};
    Task<> page = WaitForFiller(true);
    co_await page;
  } else if (isHistory) {
    co_await WaitSeconds{1};
    CallOp(myHistoryManager, "GetUserHistory");
    // Runs straight after the request is started, without waiting here for the records to arrive.
    CallOp(myHistoryManager, "AdjustContentHeight", OpValue{Ref<Object>(content.Get())});
  } else if (isClosedRoom) {
    co_await WaitSeconds{3};
    Task<> page = WaitForFiller(false);
    co_await page;
  } else if (isWinners) {
    CallOp(myWinnersManager, "ShowLoading");
    co_await WaitSeconds{2};
    CallOp(myWinnersManager, "GetWinners");
    CallOp(myWinnersManager, "AdjustContentHeight", OpValue{Ref<Object>(content.Get())});
  }
  log::Info(Join({"Loaded Page ", std::to_string(pageNumber)}));
  isLoadingPage = false;
  loadPageTask_ = {};
}

}  // namespace kivo
