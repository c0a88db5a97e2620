#pragma once
// The room's entry total and the machine's payouts (`TKEntriesManager`). It is the one owner of
// the total shown, and the total belongs to one room: the backend's last total for the room
// being played plus that room's reports still waiting in the score queue. A payout queues its
// report through the game session (the durable score queue, each report with its own key, so a
// repeat never adds twice) and shows the new total at once; a report that fails stays queued and
// counted, never lost while the screen keeps it.
//
// Layout: {"type": "TKEntriesManager", "currentEntiesTxt": "@.../Current#Label",
//          "totalEntriesTxt": "@.../Total#Label"}
#include <optional>
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/random.h"
#include "engine/ui/label.h"

namespace kivo {

class TKEntriesManager : public Component {
  KIVO_COMPONENT(TKEntriesManager)
 public:
  // The last base drawn on this screen (0 before the first).
  int currentEntries = 0;
  long long totalEntries = 0;
  Ref<ui::Label> currentEntiesTxt;
  Ref<ui::Label> totalEntriesTxt;
  std::string roomId;
  std::string clientId;

  template <class V>
  void Fields(V& v) {
    v.Field("currentEntiesTxt", currentEntiesTxt);
    v.Field("totalEntriesTxt", totalEntriesTxt);
    v.Op("RandomEntryTap", &TKEntriesManager::RandomEntryTap);
  }
  void Start() override;
  void Update() override;

  // A fresh base, shown and returned.
  int DrawBase();
  // The four payouts: the base, twice the base, the base times MULTIPLIER; and a spree's COUNT.
  void RandomEntry();
  void RandomEntryDouble();
  void RandomEntryMultiply(int multiplier);
  void RandomEntryTap();
  // A spree pays its counted taps plus a base drawn for it (never the previous execution's).
  void TapTapEntry(int count);
  // Adds COUNT to the total and queues its report. False (nothing added) when the session has
  // no room or the report could not be queued.
  bool addEntries(long long count);

  // The backend's total for ROOM (an empty answer is 0); ignored for another room.
  void SetBackendTotal(const std::string& room, long long total);
  bool HasBackendTotal() const { return backendTotal_.has_value(); }
  // The reports of this room still queued, summed.
  long long QueuedEntries() const;
  // Recomputes and shows the total.
  void Refresh();
  void ShowCurrent(const std::string& text);

 private:
  RandomStream& Random();
  std::optional<long long> backendTotal_;
  long long lastQueued_ = 0;
  double nextQueueCheck_ = 0;
};

}  // namespace kivo
