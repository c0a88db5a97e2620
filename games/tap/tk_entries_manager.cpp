/*
 * Keeps the shown total as two parts: the backend's last total and the sum of this room's reports
 * still queued. Start restores the first from the store and counts the second, and payouts reach
 * the queue through addEntries. Update polls the queue and moves delivered entries from the queued
 * part to the backend part, until SetBackendTotal brings a real figure. Whatever changes either
 * part ends in Refresh, which adds them up.
 */
#include "games/tap/tk_entries_manager.h"

#include "core/game_session.h"
#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "games/tap/entry_draw.h"
#include "rooms/money_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TKEntriesManager)

RandomStream& TKEntriesManager::Random() {
  return GameRandom::Shared().Stream("tap entries");
}

void TKEntriesManager::Start() {
  LocalStore* store = LocalStore::Current();
  clientId = store ? store->GetString(keys::kClientId) : "";
  roomId = GameSession::RoomId();
  log::Info("Client Id = " + clientId);
  MoneyManager::UpdateMoney();
  // A total saved for another room is not used; backendTotal_ then stays empty and Refresh counts
  // it as 0.
  if (store && !roomId.empty() && store->GetString(keys::kTotalEntriesRoom) == roomId)
    backendTotal_ = store->GetInt(keys::kTotalEntries);
  lastQueued_ = QueuedEntries();
  Refresh();
}

void TKEntriesManager::Update() {
  // The connection manager sends the queue; a report it has delivered now counts in the
  // backend's total, which is read again to replace the estimate.
  const double now = world().time().RealtimeSinceStartup();
  if (now < nextQueueCheck_) return;
  nextQueueCheck_ = now + 0.5;
  const long long queued = QueuedEntries();
  // Keeps the total steady on delivery: with a backend total of 100 and a queue falling from 30 to
  // 10, the parts become 120 and 10, still 130. It must run before lastQueued_ takes the new sum.
  if (queued < lastQueued_ && backendTotal_) *backendTotal_ += lastQueued_ - queued;
  if (queued != lastQueued_) {
    lastQueued_ = queued;
    Refresh();
  }
}

int TKEntriesManager::DrawBase() {
  // The qualifier is needed because the member DrawBase hides the free function of the same name.
  currentEntries = kivo::DrawBase(Random());
  ShowCurrent(std::to_string(currentEntries));
  return currentEntries;
}

void TKEntriesManager::RandomEntry() {
  addEntries(DrawBase());
}

void TKEntriesManager::RandomEntryDouble() {
  addEntries(2LL * DrawBase());
}

void TKEntriesManager::RandomEntryMultiply(int multiplier) {
  if (multiplier < 1) multiplier = 1;
  // Widened before multiplying, so the product is not computed in int.
  addEntries(static_cast<long long>(DrawBase()) * multiplier);
}

void TKEntriesManager::RandomEntryTap() {
  // Draws and shows a base but queues no report, so the total does not move.
  DrawBase();
}

void TKEntriesManager::TapTapEntry(int count) {
  const int base = kivo::DrawBase(Random());
  currentEntries = base;
  // A count of 25 with a base of 10 pays 35.
  addEntries(static_cast<long long>(count) + base);
}

bool TKEntriesManager::addEntries(long long count) {
  if (roomId.empty()) roomId = GameSession::RoomId();
  const std::string body = EntriesBody(count);
  log::Info("Entries report for room " + roomId + ": " + body);
  if (!GameSession::QueueReport(body)) {
    log::Error("Error occurred while Adding data.");
    return false;
  }
  lastQueued_ = QueuedEntries();
  Refresh();
  return true;
}

long long TKEntriesManager::QueuedEntries() const {
  if (roomId.empty()) return 0;
  long long sum = 0;
  for (const ScoreQueue::Item& item : ScoreQueue::Read())
    if (item.roomId == roomId)
      if (auto n = EntriesOfBody(item.body)) sum += *n;
  return sum;
}

void TKEntriesManager::SetBackendTotal(const std::string& room, long long total) {
  if (room.empty() || room != roomId) return;
  backendTotal_ = total;
  // Counted again together with the new total; with the old sum kept, the next Update would add an
  // already included delivery a second time.
  lastQueued_ = QueuedEntries();
  if (LocalStore* store = LocalStore::Current()) {
    store->SetInt(keys::kTotalEntries, static_cast<int>(total));
    store->SetString(keys::kTotalEntriesRoom, room);
    store->Save();
  }
  Refresh();
}

void TKEntriesManager::Refresh() {
  totalEntries = backendTotal_.value_or(0) + lastQueued_;
  if (totalEntriesTxt) totalEntriesTxt->SetText(std::to_string(totalEntries));
}

void TKEntriesManager::ShowCurrent(const std::string& text) {
  if (currentEntiesTxt) currentEntiesTxt->SetText(text);
}

}  // namespace kivo
