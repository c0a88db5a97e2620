/*
 * Resolves the session's room to a catalogue record, trying the lists with scores first, then the
 * others, and parses its finish date.
 */
#include "games/tap/tk_room.h"

#include "core/game_data.h"
#include "core/game_session.h"
#include "rooms/timer_product.h"

namespace kivo {

std::optional<Room> TikkoRoom() {
  auto room = GameSession::CurrentRoom();
  if (!room) return std::nullopt;
  if (GameData* data = GameData::instance) {
    // Only the Room part of the scored record is returned.
    if (auto current = data->FindRoomWithScoreById(room->id)) return static_cast<Room>(*current);
    if (auto found = data->FindRoomById(room->id)) return *found;
  }
  return room;
}

std::optional<double> TikkoRoomFinish(const Room& room) {
  if (room.finishDate.empty()) return std::nullopt;
  return TimerProduct::ParseDate(room.finishDate);
}

}  // namespace kivo
