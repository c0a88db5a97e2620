#pragma once
// The level screen's rules (`LevelManager` and `Level` apart from the screen): where a room's
// player stands, and how each level button shows.
//
//   LevelScreenState s = OpenLevels(room);      // room taken from the game session
//   LevelButtonState b = RegularLevelButton(3, s.myLevel);
#include "core/catalogue.h"

namespace kivo {

struct LevelButtonState {
  bool isLocked = true;
  bool alreadyPlayed = false;
  bool hidden = false;
  friend bool operator==(const LevelButtonState&, const LevelButtonState&) = default;
};

struct LevelScreenState {
  int myLevel = 1;
  // The seven levels are played: "NoLevelFeedback" shows.
  bool noLevelsLeft = false;
};

// Seven regular levels; a room whose currentLevel is 8 has none left.
inline constexpr int kRegularLevels = 7;

// A room never played starts at level 1 with the partner level open (the room's progress is
// set so); a played room stands at its currentLevel.
LevelScreenState OpenLevels(RoomWithScoreData& room);
// Played below the player's level, open at it, locked above.
LevelButtonState RegularLevelButton(int level, int myLevel);
// Open while the room's bonusLevel is 1, else played; hidden when the room has no partner set.
LevelButtonState PartnerLevelButton(const RoomWithScoreData& room, bool hasPartnerSet);

}  // namespace kivo
