#pragma once
// The player's progress in one room, as the backend answers "/app/room/participant/" + room
// id. Shared by the room pages and the games, so neither reaches into the other's folder.
namespace kivo {

struct ProgressDataBrainko {
  int score = 0;
  int highScore = 0;
  int currentLevel = 0;
  int bonusLevel = 0;

  template <class V>
  void Fields(V& v) {
    v.Field("score", score);
    v.Field("highScore", highScore);
    v.Field("currentLevel", currentLevel);
    v.Field("bonusLevel", bonusLevel);
  }
};

}  // namespace kivo
