#pragma once
// The room's entry total from the backend when the tap screen opens (`TKApiManager`): the
// answer is handed to the screen's TKEntriesManager, which owns the total; an empty answer (no
// entries yet in this room) is 0. A failed request leaves the total as it was.
//
// Layout: {"type": "TKApiManager", "entriesManager": "@Machine#TKEntriesManager"}
#include <string>

#include "engine/runtime/component.h"
#include "engine/runtime/task.h"

namespace kivo {

class TKEntriesManager;

class TKApiManager : public Component {
  KIVO_COMPONENT(TKApiManager)
 public:
  Ref<TKEntriesManager> entriesManager;
  std::string roomId;
  std::string clientId;

  template <class V>
  void Fields(V& v) {
    v.Field("entriesManager", entriesManager);
    v.Op("GetData", &TKApiManager::GetData);
  }
  std::string DidLoadLayout() override;
  void Start() override;

  void GetData();
  // Reads one answer: absent (failed), empty (0) or {"entrys": n}. False when it did not read.
  bool HandleDataCallback(const std::optional<std::string>& response);

 private:
  Task<> Fetch();
  bool fetching_ = false;
};

}  // namespace kivo
