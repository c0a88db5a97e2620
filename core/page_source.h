#pragma once
// One list that a PaginationSystem pages: how long the paging waits before it asks, whether it
// shows the loading row meanwhile, and the fetch of the next page. The room fillers implement
// it, and so do the leaderboard, history, winners and referral lists.
#include "engine/runtime/component.h"
#include "engine/runtime/task.h"

namespace kivo {

class PaginationSystem;

class PageSource : public Component {
 public:
  // Seconds between reaching the end of the list and asking for the next page.
  virtual double PageWait() const = 0;
  // A loading row stands at the end of the list while the page is fetched.
  virtual bool ShowsLoadingRow() const = 0;
  // Called as soon as a page is wanted, before the wait.
  virtual void PageWanted(PaginationSystem&) {}
  // Fetches and shows the next page; the paging allows no other page until it ends. The task
  // runs on PAGING's object and must not touch this source after a wait without checking it.
  virtual Task<> FetchNextPage(PaginationSystem& paging) = 0;
};

}  // namespace kivo
