/*
 * Keeps the best score in the local store next to the room it was made in, and finds a higher one
 * among reports still queued. LobbyBest merges the backend's value with the queue, and its result
 * is what the lobby passes to StoreBest.
 */
#include "games/platformer/zumbo_best.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "core/leader_board_data.h"
#include "core/offline_queues.h"
#include "core/store_keys.h"
#include "engine/store/local_store.h"

namespace kivo::zumbo {

int StoredBest(std::string_view roomId) {
  LocalStore* store = LocalStore::Current();
  if (!store || roomId.empty()) return 0;
  if (store->GetString(keys::kHighScoreRoom) != roomId) return 0;
  return std::max(0, store->GetInt(keys::kHighScore));
}

void StoreBest(std::string_view roomId, int best) {
  LocalStore* store = LocalStore::Current();
  if (!store) return;
  store->SetInt(keys::kHighScore, best);
  store->SetString(keys::kHighScoreRoom, std::string(roomId));
}

int QueuedBest(std::string_view roomId) {
  if (roomId.empty()) return 0;
  int best = 0;
  for (const ScoreQueue::Item& item : ScoreQueue::Read()) {
    if (item.roomId != roomId) continue;
    // The queue holds other games' bodies too; anything without a whole highScore is skipped.
    const auto doc = nlohmann::json::parse(item.body, nullptr, false);
    // Parsing was told not to throw, so malformed text yields a discarded value that is rejected
    // here.
    if (!doc.is_object()) continue;
    const auto details = doc.find("details");
    if (details == doc.end() || !details->is_object()) continue;
    const auto high = details->find("highScore");
    if (high == details->end() || !high->is_number_integer()) continue;
    // Clamped before the cast so that it fits an int: -5 becomes 0 and 5000000000 becomes
    // 1073741824.
    const long long value = std::clamp<long long>(high->get<long long>(), 0, 1 << 30);
    best = std::max(best, static_cast<int>(value));
  }
  return best;
}

LeaderBoardData& ZumboLeaderBoardData() {
  static LeaderBoardData data;
  return data;
}

int LobbyBest(std::string_view roomId, int serverBest) {
  // With 120 from the backend and 150 queued, the result is 150.
  return std::max(std::max(0, serverBest), QueuedBest(roomId));
}

}  // namespace kivo::zumbo
