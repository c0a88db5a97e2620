/*
 * Loads list pages as the player scrolls to the end. Start listens to the scroll view,
 * OnScrollChanged decides whether the end was newly reached, and LoadPage runs as a task that asks
 * the source chosen by the flags, waits, shows the loading row and fetches.
 */
#include "core/pagination_system.h"

#include <cmath>

#include "core/text_join.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(PaginationSystem)

std::string PaginationSystem::DidLoadLayout() {
  if (paginationSize <= 0) return "paginationSize must be above 0";
  return {};
}

void PaginationSystem::Start() {
  if (!myScroll) return;
  previousScrollSize = myScroll->verticalNormalizedPosition();
  Ref<PaginationSystem> self(this);
  // Captures a Ref, so a scroll event that arrives after this component is gone is ignored.
  listener_ = myScroll->onValueChanged.AddListener([self](Vec2 p) {
    if (self) self->OnScrollChanged(p);
  });
}

void PaginationSystem::OnDestroy() {
  if (myScroll && listener_) myScroll->onValueChanged.RemoveListener(listener_);
  listener_ = 0;
}

void PaginationSystem::SwitchOff() {
  // The flag stops new loads even if a scroll event still comes through; a page already being
  // fetched carries on.
  switchedOff_ = true;
  if (myScroll && listener_) myScroll->onValueChanged.RemoveListener(listener_);
  listener_ = 0;
}

// LoadPage does not call this, so the row stays after the fetch until another caller removes it.
void PaginationSystem::RemoveLoadingIndicator() {
  if (go) world().Destroy(go.Get());
  go.Reset(nullptr);
}

void PaginationSystem::OnScrollChanged(Vec2 position) {
  float y = position.y;
  bool guarded = (isLeaderboard || isClosedRoom) && isLoadingPage;
  // Position 0 is the end of the list. Moving from 0.2 to 0 starts a load, but a repeated event at
  // 0 differs by less than 0.001 and does not, so resting at the end asks once.
  if (!switchedOff_ && y <= 0 && !Loading() && std::fabs(y - previousScrollSize) > 0.001f &&
      !guarded)
    loadPageTask_ = StartTask(LoadPage());
  previousScrollSize = y;
}

// The first flag set wins, in this order. With none set the result is null, and LoadPage finishes
// without fetching.
PageSource* PaginationSystem::Source() const {
  if (isLeaderboard) return myLeaderboardManager.Get();
  if (isNewArrivals) return myNewArrivalsFiller.Get();
  if (isHistory) return myHistoryManager.Get();
  if (isClosedRoom) return myClosedGamesFiller.Get();
  if (isWinners) return myWinnersManager.Get();
  return nullptr;
}

void PaginationSystem::ShowLoadingRow() {
  if (loadingTemplate.Empty() || !content) return;
  go.Reset(world().layouts().Instantiate(loadingTemplate, content.Get()));
  if (go) go->SetAsLastSibling();
}

Task<> PaginationSystem::LoadPage() {
  isLoadingPage = true;
  Ref<PageSource> source(Source());
  if (source) {
    source->PageWanted(*this);
    co_await WaitSeconds{source->PageWait()};
  }
  // Checked again because the source may have been destroyed during the wait.
  if (source) {
    if (source->ShowsLoadingRow()) ShowLoadingRow();
    // Named: GCC 12 destroys temporaries of a co_await expression twice.
    Task<> page = source->FetchNextPage(*this);
    co_await page;
  }
  log::Info(Join({"Loaded Page ", std::to_string(pageNumber)}));
  isLoadingPage = false;
  loadPageTask_ = {};
}

}  // namespace kivo
