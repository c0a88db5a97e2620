#pragma once
// The end of a quiz (`WinManager`'s rules apart from the screen): the room's progress after a
// regular or partner level, the endless quiz's stored progress, and the score report's body.
//
// One report per quiz: finishing and quitting both go through QuizEnd::Finish, and only the
// first call gives a report. A body is never empty and its level stays in 1..8, since the
// backend refuses anything else for good.
//
//   QuizEnd end;
//   std::optional<QuizReport> r = end.FinishRoomQuiz(room, /*partner=*/false, myLevel, myScore);
//   if (r) { queue r->body for room.id, in one save; then show r->resultsFigure }
#include <optional>
#include <string>

#include "core/catalogue.h"

namespace kivo {

class LocalStore;

struct QuizReport {
  std::string body;
  // What the results panel counts up to.
  int resultsFigure = 0;
};

class QuizEnd {
 public:
  // currentLevel runs from 1 to 8: 8 means the seven levels are played.
  static constexpr int kFirstLevel = 1;
  static constexpr int kLastLevel = 8;
  static int ClampLevel(int level);

  // {"details": {"score": S, "currentLevel": L}}
  static std::string RegularBody(int score, int currentLevel);
  // {"details": {"score": S, "currentLevel": L, "bonusLevel": B}}
  static std::string PartnerBody(int score, int currentLevel, int bonusLevel);

  // A regular level (LEVELPLAYED) or the partner level, finished or quit: the room's level
  // moves on (regular only), its score grows by QUIZSCORE, the partner level is used up
  // (partner only), and the room counts as played until the next catalogue load says
  // otherwise. Absent when this quiz was already reported.
  std::optional<QuizReport> FinishRoomQuiz(RoomWithScoreData& room, bool partner, int levelPlayed,
                                           int quizScore, LocalStore& store);
  // The endless quiz: "level" and "currentScore" are stored (unsaved: the caller's queue save
  // carries them) and the body is the regular one.
  std::optional<QuizReport> FinishEndlessQuiz(int levelPlayed, int quizScore, LocalStore& store);

  bool reported() const { return reported_; }

 private:
  bool reported_ = false;
};

}  // namespace kivo
