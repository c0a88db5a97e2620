/*
 * Turns a room's score data into what the level screen shows. OpenLevels may create or reset that
 * data before reading it, so call it before PartnerLevelButton, which reads the same bonusLevel;
 * its myLevel is what RegularLevelButton compares against.
 */
#include "games/quiz/level_select.h"

#include "core/text_join.h"
#include "engine/runtime/log.h"

namespace kivo {

LevelScreenState OpenLevels(RoomWithScoreData& room) {
  if (!room.scoreData) room.scoreData = ScoreData{1, 0, 0, 1};
  ScoreData& progress = *room.scoreData;
  LevelScreenState state;
  if (!room.isPlayed) {
    progress.currentLevel = 1;
    progress.bonusLevel = 1;
  }
  state.myLevel = progress.currentLevel;
  state.noLevelsLeft = room.isPlayed && progress.currentLevel > kRegularLevels;
  log::Info(Join({"Level ", std::to_string(state.myLevel)}));
  return state;
}

LevelButtonState RegularLevelButton(int level, int myLevel) {
  if (level < myLevel) return {true, true, false};
  if (level == myLevel) return {false, false, false};
  return {true, false, false};
}

LevelButtonState PartnerLevelButton(const RoomWithScoreData& room, bool hasPartnerSet) {
  LevelButtonState state;
  state.hidden = !hasPartnerSet;
  // A room without score data counts as not open, so its button shows locked and already played.
  const bool open = room.scoreData && room.scoreData->bonusLevel == 1;
  state.isLocked = !open;
  state.alreadyPlayed = !open;
  return state;
}

}  // namespace kivo
