#include "core/game_data.h"

#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(GameData)

namespace {
template <class T>
std::shared_ptr<T> FindIn(const std::vector<std::shared_ptr<T>>& list, std::string_view id) {
  for (const auto& r : list)
    if (r && r->id == id) return r;
  return nullptr;
}
}  // namespace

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
