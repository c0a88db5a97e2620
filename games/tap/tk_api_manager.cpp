/*
 * Fetches a room's entry total and passes it to the entries manager. Start and the GetData
 * operation lead to Fetch, which notes the room and client ids, waits for the answer and leaves
 * its reading to HandleDataCallback. `fetching_` allows one request at a time, which also keeps
 * `roomId` unchanged between the request and its answer.
 */
#include "games/tap/tk_api_manager.h"

#include <nlohmann/json.hpp>

#include "core/api.h"
#include "core/endpoints.h"
#include "core/game_session.h"
#include "core/store_keys.h"
#include "engine/runtime/log.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "games/tap/tk_entries_manager.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(TKApiManager)

std::string TKApiManager::DidLoadLayout() {
  if (!entriesManager) return "TKApiManager needs the screen's TKEntriesManager";
  return {};
}

void TKApiManager::Start() {
  GetData();
}

void TKApiManager::GetData() {
  if (fetching_) return;
  StartTask(Fetch());
}

Task<> TKApiManager::Fetch() {
  fetching_ = true;
  roomId = GameSession::RoomId();
  LocalStore* store = LocalStore::Current();
  clientId = store ? store->GetString(keys::kClientId) : "";
  log::Info("Room ID = " + roomId);
  log::Info("Client Id = " + clientId);
  if (roomId.empty()) {
    // Cleared on this early exit too, or every later GetData would return at once.
    fetching_ = false;
    co_return;
  }
  ApiText answer =
      co_await Api::GetDataAsync(Address(endpoints::kRoomEntries, Api::PathSegment(roomId)));
  HandleDataCallback(answer);
  fetching_ = false;
}

bool TKApiManager::HandleDataCallback(const std::optional<std::string>& response) {
  if (!response) {
    log::Error("Error occurred while retrieving data.");
    return false;
  }
  long long total = 0;
  // An answer of nothing but whitespace counts as empty and passes on a total of 0.
  if (response->find_first_not_of(" \t\r\n") == std::string::npos) {
    log::Info("No Data Found");
  } else {
    auto v = nlohmann::json::parse(*response, nullptr, false);
    auto e = v.is_object() ? v.find("entrys") : v.end();
    if (!v.is_object() || e == v.end() || !e->is_number_integer()) {
      log::Error("The entry total did not read: " + *response);
      // Returns before SetBackendTotal, so an unreadable answer does not reset the total to 0.
      return false;
    }
    total = e->get<long long>();
  }
  // The total goes out together with the room it was requested for.
  if (entriesManager) entriesManager->SetBackendTotal(roomId, total);
  return true;
}

}  // namespace kivo
