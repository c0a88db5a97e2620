#pragma once
// The frame of the quiz screen's tests: a played room begun in the game session at a level,
// English questions, and the run state the quiz keeps between screens reset around each test.
#include <gtest/gtest.h>

#include <memory>
#include <string_view>
#include <vector>

#include "core/catalogue.h"
#include "games/quiz/question_source.h"
#include "games/quiz/quizz_manager.h"
#include "tests/support/harness.h"

namespace kivo::test {

// Eleven questions whose right answer is "right", the first of their four.
std::vector<Data> ElevenQuestions();

class QuizRoomTest : public ::testing::Test {
 protected:
  QuizRoomTest(int level, ScoreData score);
  ~QuizRoomTest() override;
  // Loads LAYOUT, lets it start, and gives its quiz manager (the root named "Quiz").
  QuizzManager* OpenQuiz(std::string_view layout);

  Harness h;
  std::shared_ptr<RoomWithScoreData> room;
};

}  // namespace kivo::test
