/*
 * Turns the end of a quiz into updated progress and one JSON body for the score report. Both
 * finishing methods share the reported_ flag, so the first call on a QuizEnd does the work and a
 * later one returns nothing and changes nothing. The room path writes to the room it is handed
 * and, for a partner level, also to the store; the endless path keeps its progress in the store
 * alone.
 */
#include "games/quiz/quiz_end.h"

#include <algorithm>

#include "core/store_keys.h"
#include "core/text_join.h"
#include "engine/runtime/log.h"
#include "engine/store/local_store.h"

namespace kivo {

int QuizEnd::ClampLevel(int level) {
  return std::clamp(level, kFirstLevel, kLastLevel);
}

std::string QuizEnd::RegularBody(int score, int currentLevel) {
  return Join({R"({"details": {"score": )", std::to_string(score), R"(, "currentLevel": )",
               std::to_string(currentLevel), "}}"});
}

std::string QuizEnd::PartnerBody(int score, int currentLevel, int bonusLevel) {
  return Join({R"({"details": {"score": )", std::to_string(score), R"(, "currentLevel": )",
               std::to_string(currentLevel), R"(, "bonusLevel": )", std::to_string(bonusLevel),
               "}}"});
}

std::optional<QuizReport> QuizEnd::FinishRoomQuiz(RoomWithScoreData& room, bool partner,
                                                  int levelPlayed, int quizScore,
                                                  LocalStore& store) {
  if (reported_) return std::nullopt;
  reported_ = true;
  if (!room.scoreData) room.scoreData = ScoreData{kFirstLevel, 0, 0, 1};
  ScoreData& progress = *room.scoreData;
  // Regular level 3 moves the room to 4, and level 8 stays at 8.
  if (!partner) progress.currentLevel = ClampLevel(levelPlayed + 1);
  // A partner quiz skips the step above, so an existing level is brought into range here: a 0
  // would be reported as 1.
  progress.currentLevel = ClampLevel(progress.currentLevel);
  progress.score += quizScore;
  // Marked played with its new level, so a return to the level screen before the next
  // catalogue load neither starts again at level 1 nor reopens the partner level.
  room.isPlayed = true;
  log::Info(Join({"Quiz score: ", std::to_string(quizScore)}));
  QuizReport report;
  if (partner) {
    progress.bonusLevel = 0;
    store.SetInt(keys::kBonusLevelBrainko, 0);
    report.body = PartnerBody(quizScore, progress.currentLevel, 0);
  } else {
    report.body = RegularBody(quizScore, progress.currentLevel);
  }
  // The body carries this quiz's score and the panel the room's total: 30 earned on top of 120
  // reports 30 and shows 150.
  report.resultsFigure = progress.score;
  return report;
}

std::optional<QuizReport> QuizEnd::FinishEndlessQuiz(int levelPlayed, int quizScore,
                                                     LocalStore& store) {
  if (reported_) return std::nullopt;
  reported_ = true;
  const int level = ClampLevel(levelPlayed + 1);
  store.SetInt(keys::kLevel, level);
  // Replaces the stored score instead of adding to it.
  store.SetInt(keys::kCurrentScore, quizScore);
  QuizReport report;
  report.body = RegularBody(quizScore, level);
  report.resultsFigure = quizScore;
  return report;
}

}  // namespace kivo
