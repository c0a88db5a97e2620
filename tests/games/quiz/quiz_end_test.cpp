/*
 * Runs finished quizzes through QuizEnd and checks what comes out: the exact report body, the
 * results figure, and the progress written to the room or, for an endless quiz, to the store. Each
 * case gets a fresh QuizEnd, because one instance gives one report and refuses further finishes of
 * either kind.
 */
#include "games/quiz/quiz_end.h"

#include <gtest/gtest.h>

#include "core/store_keys.h"
#include "tests/support/harness.h"

namespace kivo::test {

namespace {

RoomWithScoreData Room(int level, int score, int bonus) {
  RoomWithScoreData room;
  room.id = "r1";
  room.scoreData = ScoreData{level, score, score, bonus};
  return room;
}

}  // namespace

TEST(QuizEndTest, ReportBodiesAreByteExact) {
  Harness h;
  struct Case {
    const char* name;
    bool partner;
    bool endless;
    int levelPlayed;
    int startLevel;
    int quizScore;
    const char* body;
    // Expected level, bonus and results figure after the finish. A room quiz adds to the room's
    // 500, so 120 points give 620, while the body carries just the 120. An endless quiz shows its
    // own points, and its bonus column is not checked.
    int level, bonus, figure;
  } cases[] = {
      {"regular level 3", false, false, 3, 3, 120,
       R"({"details": {"score": 120, "currentLevel": 4}})", 4, 1, 620},
      {"partner", true, false, 0, 5, 80,
       R"({"details": {"score": 80, "currentLevel": 5, "bonusLevel": 0}})", 5, 0, 580},
      {"last regular level", false, false, 7, 7, 10,
       R"({"details": {"score": 10, "currentLevel": 8}})", 8, 1, 510},
      {"endless", false, true, 2, 0, 45, R"({"details": {"score": 45, "currentLevel": 3}})", 3, 0,
       45},
      // The endless level is kept in 1..8: level 8 played reports 8, never 9.
      {"endless past the last", false, true, 8, 0, 0,
       R"({"details": {"score": 0, "currentLevel": 8}})", 8, 0, 0},
  };
  for (const Case& c : cases) {
    QuizEnd end;
    RoomWithScoreData room = Room(c.startLevel, 500, 1);
    std::optional<QuizReport> r =
        c.endless ? end.FinishEndlessQuiz(c.levelPlayed, c.quizScore, h.store())
                  : end.FinishRoomQuiz(room, c.partner, c.levelPlayed, c.quizScore, h.store());
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->body, c.body) << c.name;
    EXPECT_EQ(r->resultsFigure, c.figure) << c.name;
    if (c.endless) {
      EXPECT_EQ(h.store().GetInt(keys::kLevel), c.level) << c.name;
      EXPECT_EQ(h.store().GetInt(keys::kCurrentScore), c.quizScore) << c.name;
    } else {
      EXPECT_EQ(room.scoreData->currentLevel, c.level) << c.name;
      EXPECT_EQ(room.scoreData->bonusLevel, c.bonus) << c.name;
      EXPECT_EQ(room.scoreData->score, 500 + c.quizScore) << c.name;
      EXPECT_TRUE(room.isPlayed) << c.name;
    }
    // Quit after finish (or a second finish): no second report.
    EXPECT_FALSE(end.FinishRoomQuiz(room, false, 1, 10, h.store())) << c.name;
    EXPECT_FALSE(end.FinishEndlessQuiz(1, 10, h.store())) << c.name;
  }
  // The store is shared by all the cases, so this looks at what the whole run left. HasKey makes
  // sure the zero is a stored one.
  EXPECT_TRUE(h.store().HasKey(keys::kBonusLevelBrainko));
  EXPECT_EQ(h.store().GetInt(keys::kBonusLevelBrainko), 0);
}

// The room has no scoreData at all; the finish has to create it, with 30 points from nothing and
// level 1 played giving level 2.
TEST(QuizEndTest, ARoomWithoutProgressStartsAtLevelOne) {
  Harness h;
  RoomWithScoreData room;
  QuizEnd end;
  auto r = end.FinishRoomQuiz(room, false, 1, 30, h.store());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, R"({"details": {"score": 30, "currentLevel": 2}})");
  EXPECT_EQ(room.scoreData->score, 30);
}

}  // namespace kivo::test
