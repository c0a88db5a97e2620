/*
 * Builds the state a quiz screen expects before it opens and clears the shared parts afterwards.
 * The current room, the level and the question holder are static, so they would otherwise carry
 * over from one test to the next.
 */
#include "tests/games/quiz/quiz_fixture.h"

#include <string>

#include "core/game_session.h"
#include "core/store_keys.h"
#include "rooms/money_manager.h"

namespace kivo::test {

std::vector<Data> ElevenQuestions() {
  std::vector<Data> set;
  for (int i = 0; i < 11; ++i) {
    Data d;
    d.id = "q" + std::to_string(i);
    d.question = "Question " + std::to_string(i);
    d.answers = {"right", "w1", "w2", "w3"};
    d.rightAnswer = "right";
    set.push_back(d);
  }
  return set;
}

// The language must match the source a test stores its questions under, and the room is filled in
// before the session begins with it.
QuizRoomTest::QuizRoomTest(int level, ScoreData score) {
  MoneyManager::ResetRunState();
  QuizzManager::isSecondChance = false;
  h.store().SetString(keys::kQuestionsLanguage, "EN");
  room = std::make_shared<RoomWithScoreData>();
  room->id = "r1";
  room->isPlayed = true;
  room->scoreData = score;
  QuizzManager::currentRoom = room;
  GameSession::Begin(*room, ParticipationMethod::KivoCoins);
  QuizzManager::myLevel = level;
}

QuizRoomTest::~QuizRoomTest() {
  QuizzManager::currentRoom.reset();
  QuizzData::Regular().Clear();
}

QuizzManager* QuizRoomTest::OpenQuiz(std::string_view layout) {
  std::string error;
  EXPECT_NE(h.LoadLayout(layout, &error), nullptr) << error;
  // The manager starts during these frames, so a test must store its questions and switches before
  // calling this.
  h.Frames(2);
  return h.Find("Quiz")->GetComponent<QuizzManager>();
}

}  // namespace kivo::test
