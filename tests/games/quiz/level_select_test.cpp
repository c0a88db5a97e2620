/*
 * Checks the rules that decide which quiz level is open and how each level button looks, mostly on
 * plain room data without a scene. OpenLevels runs first, since it settles the room's level and
 * bonus level, and the button rules then work from its result.
 */
#include "games/quiz/level_select.h"

#include <gtest/gtest.h>

#include "games/quiz/quiz_end.h"
#include "tests/support/harness.h"

namespace kivo::test {

// The stored level 5 is ignored while isPlayed is false: the room opens at level 1 and its bonus
// level goes from 0 to 1.
TEST(LevelSelectTest, ARoomNeverPlayedOpensAtLevelOneWithThePartnerLevel) {
  RoomWithScoreData room;
  room.scoreData = ScoreData{5, 100, 100, 0};
  LevelScreenState s = OpenLevels(room);
  EXPECT_EQ(s.myLevel, 1);
  EXPECT_FALSE(s.noLevelsLeft);
  EXPECT_EQ(room.scoreData->bonusLevel, 1);
  EXPECT_EQ(PartnerLevelButton(room, true), (LevelButtonState{false, false, false}));
  EXPECT_TRUE(PartnerLevelButton(room, false).hidden);

  room.isPlayed = true;
  room.scoreData->currentLevel = 8;
  EXPECT_TRUE(OpenLevels(room).noLevelsLeft);
}

TEST(LevelSelectTest, LevelButtonsArePlayedOpenOrLocked) {
  struct Case {
    int level, myLevel;
    LevelButtonState state;
  } cases[] = {{1, 3, {true, true, false}},
               {3, 3, {false, false, false}},
               {4, 3, {true, false, false}},
               {7, 8, {true, true, false}}};
  for (const Case& c : cases) {
    EXPECT_EQ(RegularLevelButton(c.level, c.myLevel), c.state) << c.level << " " << c.myLevel;
  }
}

TEST(LevelSelectTest, AReturnAfterAQuizKeepsTheNewLevelAndThePartnerLevelUsed) {
  Harness h;
  RoomWithScoreData room;
  room.scoreData = ScoreData{1, 0, 0, 1};
  ASSERT_EQ(OpenLevels(room).myLevel, 1);
  QuizEnd partner;
  // Finishing the partner quiz uses up the bonus level, and the regular one moves the room from
  // level 1 to 2.
  ASSERT_TRUE(partner.FinishRoomQuiz(room, true, 1, 40, h.store()));
  QuizEnd regular;
  ASSERT_TRUE(regular.FinishRoomQuiz(room, false, 1, 40, h.store()));
  // Back on the level screen before the next catalogue load.
  LevelScreenState s = OpenLevels(room);
  EXPECT_EQ(s.myLevel, 2);
  EXPECT_EQ(RegularLevelButton(1, s.myLevel), (LevelButtonState{true, true, false}));
  EXPECT_TRUE(PartnerLevelButton(room, true).isLocked);
}

}  // namespace kivo::test
