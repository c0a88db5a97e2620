/*
 * Switches the catalogue's five lists between languages and finds records by id. The public lists
 * hold the current language's records and kept_ holds the others, so a lookup searches only the
 * current language.
 */
#include "core/game_data.h"

#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GameData)

namespace {
template <class T>
std::shared_ptr<T> FindIn(const std::vector<std::shared_ptr<T>>& list, std::string_view id) {
  // Linear search that skips null entries; with duplicate ids the first one wins.
  for (const auto& r : list)
    if (r && r->id == id) return r;
  return nullptr;
}
}  // namespace

void GameData::UseLanguage(std::string_view code) {
  if (code == language_) return;
  // Lists given before any language was named (by a layout) are the first language's.
  if (language_.empty()) {
    language_ = std::string(code);
    return;
  }
  // Must run while language_ still names the old language, since that is the key the lists are
  // stored under.
  kept_[language_] = Lists{std::move(games), std::move(newArrivals), std::move(currentGames),
                           std::move(endlessGames), std::move(closedRooms)};
  Lists next;
  // Going "en", "fr", "en" finds the first "en" lists here again; an unseen language leaves next
  // empty.
  if (auto it = kept_.find(code); it != kept_.end()) {
    next = std::move(it->second);
    kept_.erase(it);
  }
  games = std::move(next.games);
  newArrivals = std::move(next.newArrivals);
  currentGames = std::move(next.currentGames);
  endlessGames = std::move(next.endlessGames);
  closedRooms = std::move(next.closedRooms);
  language_ = std::string(code);
}

std::shared_ptr<Room> GameData::FindRoomById(std::string_view roomId) const {
  if (auto r = FindIn(newArrivals, roomId)) return r;
  return FindIn(endlessGames, roomId);
}

std::shared_ptr<RoomWithScoreData> GameData::FindRoomWithScoreById(std::string_view roomId) const {
  return FindIn(currentGames, roomId);
}

std::shared_ptr<ClosedRooms> GameData::FindClosedRoomById(std::string_view roomId) const {
  return FindIn(closedRooms, roomId);
}

}  // namespace kivo
