#pragma once
// The player's best platformer score for a room. "highScore" is one key for every room, so the
// room it belongs to is kept beside it: a best read for another room is no best at all. The
// lobby keeps the higher of the backend's best and a best still waiting in the score queue, so
// an undelivered report is never overwritten by the backend's older value.
#include <string_view>

namespace kivo::zumbo {

// The stored best when it belongs to ROOMID, else 0.
int StoredBest(std::string_view roomId);
// Stores BEST as ROOMID's best (saved by the caller's next Save).
void StoreBest(std::string_view roomId, int best);
// The highest "highScore" among the reports still queued for ROOMID; 0 when none.
int QueuedBest(std::string_view roomId);
// What the lobby keeps: the higher of SERVERBEST and the queued best.
int LobbyBest(std::string_view roomId, int serverBest);

}  // namespace kivo::zumbo

namespace kivo {
class LeaderBoardData;
}

namespace kivo::zumbo {

// The platformer's leaderboard of the current room, loaded by the lobby and read by the run's
// rival panel; it outlives the scene changes between them.
LeaderBoardData& ZumboLeaderBoardData();

}  // namespace kivo::zumbo
