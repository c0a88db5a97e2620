#pragma once
// The catalogue: the loading answer, games, room lists, closed rooms, participation and the
// private event rooms.
#include <string>

#include "server/context.h"

namespace kivo::server {

extern const char* const kBillboardSlots[8];

// The participation column that ranks a room of this game kind (quiz, platformer, tap).
std::string ScoreColumn(const std::string& gameKind);
// The room record; `clientId` decides isPlayed.
json RoomJson(Context& ctx, const std::string& roomId, const std::string& lang,
              const std::string& clientId);
json ScoreDataJson(Context& ctx, const std::string& clientId, const std::string& roomId);

}  // namespace kivo::server
