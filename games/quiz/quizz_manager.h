#pragma once
// The quiz screen's controller ("Brainko", "PartnerBrainko", "EndlessBrainko"): it plays the
// question set of its holder through QuestionFlow, runs each question's Countdown, adds the
// time score, applies the power-ups the player owns, and ends the quiz through QuizEnd.
//
// It opens a quiz only on a set of the right source and size; otherwise it shows its
// "no questions" object, fetches the set again and opens once it has arrived. Every judged
// question gets one pause with the screen blocked, then the next question.
//
// Layout (one per quiz screen):
//   {"type": "QuizzManager", "Buttons": ["@.../A#Answer_Proprety", ...],
//    "QuestionHolder": "@...#Label", "QuestionThemeHolder": "@...#Label",
//    "timeText": "@...#Label", "quizzNumberText": "@...#Label", "scoreText": "@...#Label",
//    "WinScore": "@...#Label", "winCanvas": "@...", "screenBlocker": "@...",
//    "isPartnerLevel": true, ...}
// Power-up controls bind their press to the ops "FiftyFifty", "ChangeQuestion", "FreezeTimer",
// "BoostTime", "DoubleScore" and "SecondChance"; the quit confirmation to "QuitQuizz".
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/catalogue.h"
#include "engine/platform/screen_awake.h"
#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "games/quiz/countdown.h"
#include "games/quiz/question_flow.h"
#include "games/quiz/quiz_end.h"

namespace kivo {

class Answer_Proprety;
class NumberCounter;

class QuizzManager : public Component {
  KIVO_COMPONENT(QuizzManager)
 public:
  std::vector<Ref<Answer_Proprety>> Buttons;
  Ref<ui::Label> QuestionHolder;
  Ref<ui::Label> QuestionThemeHolder;
  Ref<ui::Image> QuestionImageHolder;
  Ref<ui::Label> timeText;
  Ref<ui::Label> quizzNumberText;
  Ref<ui::Label> scoreText;
  Ref<ui::Label> WinScore;
  Ref<Object> winCanvas;
  Ref<Object> screenBlocker;
  Ref<Object> noQuestionsPanel;
  Ref<Object> ScoreFeedback;
  Ref<Object> TimeBoostFeedback;
  Ref<Object> FreezeTimeFeedback;
  Ref<Object> SecondChanceFeedback;
  Ref<Object> ChangeQuestionFeedback;
  // The border that flashes green or red after each verdict, and its two pictures.
  Ref<ui::Image> winLoseBorder;
  SpriteRef winBorder;
  SpriteRef loseBorder;
  // The animated running score and the results panel's room total (plain labels without).
  Ref<NumberCounter> scoreCounter;
  Ref<NumberCounter> WinNumberCounter;
  // Sound on (pressing it mutes) and sound off (pressing it turns sound back on).
  Ref<Object> soundOnButton;
  Ref<Object> soundOffButton;
  // The partner's logo on the partner level (the room's partnerLogo).
  Ref<ui::Image> partnerLogo;
  // The use controls of the six power-ups, disabled once used or when not owned.
  Ref<ui::Button> boostTimeButton;
  Ref<ui::Button> doubleScoreButton;
  Ref<ui::Button> fiftyFiftyButton;
  Ref<ui::Button> changeQuestionButton;
  Ref<ui::Button> freezeTimeButton;
  Ref<ui::Button> secondChanceButton;
  Color correctAnswerColor{0.18f, 0.72f, 0.42f, 1};
  Color wrongAnswerColor{0.88f, 0.26f, 0.28f, 1};
  Color neutralAnswerColor{0.75f, 0.77f, 0.82f, 1};
  Color initialAnswerColor{1, 1, 1, 1};
  // Whole seconds between a verdict and the next question.
  int animationTimeAfterWin = 2;
  float timeRemaining = 50;
  int freezeTimeSeconds = 6;
  int boostTimeSeconds = 10;
  bool isPartnerLevel = false;
  bool isEndlessBrainko = false;
  // The question request: base address + quizzDataurl + language or partner + "/" + count.
  std::string quizzDataurl = "/app/quiz/";
  std::string nbOfQuestions = "11";

  // The run's second-chance flag: bought once, it lasts until a wrong answer uses it, across
  // questions and quizzes.
  static inline bool isSecondChance = false;

  template <class V>
  void Fields(V& v) {
    v.Field("Buttons", Buttons);
    v.Field("QuestionHolder", QuestionHolder);
    v.Field("QuestionThemeHolder", QuestionThemeHolder);
    v.Field("QuestionImageHolder", QuestionImageHolder);
    v.Field("timeText", timeText);
    v.Field("quizzNumberText", quizzNumberText);
    v.Field("scoreText", scoreText);
    v.Field("WinScore", WinScore);
    v.Field("winCanvas", winCanvas);
    v.Field("screenBlocker", screenBlocker);
    v.Field("noQuestionsPanel", noQuestionsPanel);
    v.Field("ScoreFeedback", ScoreFeedback);
    v.Field("TimeBoostFeedback", TimeBoostFeedback);
    v.Field("FreezeTimeFeedback", FreezeTimeFeedback);
    v.Field("SecondChanceFeedback", SecondChanceFeedback);
    v.Field("ChangeQuestionFeedback", ChangeQuestionFeedback);
    v.Field("winLoseBorder", winLoseBorder);
    v.Field("winBorder", winBorder);
    v.Field("loseBorder", loseBorder);
    v.Field("scoreCounter", scoreCounter);
    v.Field("WinNumberCounter", WinNumberCounter);
    v.Field("soundOnButton", soundOnButton);
    v.Field("soundOffButton", soundOffButton);
    v.Field("partnerLogo", partnerLogo);
    v.Field("boostTimeButton", boostTimeButton);
    v.Field("doubleScoreButton", doubleScoreButton);
    v.Field("fiftyFiftyButton", fiftyFiftyButton);
    v.Field("changeQuestionButton", changeQuestionButton);
    v.Field("freezeTimeButton", freezeTimeButton);
    v.Field("secondChanceButton", secondChanceButton);
    v.Field("correctAnswerColor", correctAnswerColor);
    v.Field("wrongAnswerColor", wrongAnswerColor);
    v.Field("neutralAnswerColor", neutralAnswerColor);
    v.Field("initialAnswerColor", initialAnswerColor);
    v.Field("animationTimeAfterWin", animationTimeAfterWin);
    v.Field("timeRemaining", timeRemaining);
    v.Field("freezeTimeSeconds", freezeTimeSeconds);
    v.Field("boostTimeSeconds", boostTimeSeconds);
    v.Field("isPartnerLevel", isPartnerLevel);
    v.Field("isEndlessBrainko", isEndlessBrainko);
    v.Field("quizzDataurl", quizzDataurl);
    v.Field("nbOfQuestions", nbOfQuestions);
    v.Op("FiftyFifty", &QuizzManager::FiftyFifty);
    v.Op("ChangeQuestion", &QuizzManager::ChangeQuestion);
    v.Op("FreezeTimer", &QuizzManager::FreezeTimer);
    v.Op("BoostTime", &QuizzManager::BoostTime);
    v.Op("DoubleScore", &QuizzManager::DoubleScore);
    v.Op("SecondChance", &QuizzManager::SecondChance);
    v.Op("QuitQuizz", &QuizzManager::QuitQuizz);
    v.Op("MuteEverything", &QuizzManager::MuteEverything);
    v.Op("UnMuteEverything", &QuizzManager::UnMuteEverything);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;

  // A press on one of the answer buttons.
  void CheckAnswer(Answer_Proprety* button);
  void FiftyFifty();
  void ChangeQuestion();
  void FreezeTimer();
  void BoostTime();
  void DoubleScore();
  void SecondChance();
  void QuitQuizz();
  void MuteEverything();
  void UnMuteEverything();

  // The room being played; the level screen (or the game session) sets it before the quiz opens.
  static inline std::shared_ptr<RoomWithScoreData> currentRoom;
  // The level chosen on the level screen (`LevelManager.myLevel`).
  static inline int myLevel = 1;

  const QuestionFlow* flow() const { return flow_.get(); }
  const Countdown& countdown() const { return countdown_; }
  int myScore() const { return myScore_; }
  int scoreMultiplier() const { return scoreMultiplier_; }
  // The last quiz's report, once the quiz has ended.
  const std::optional<QuizReport>& report() const { return report_; }
  // The source the screen plays ("lang:EN", "partner:p1").
  std::string WantedSource() const;

 private:
  Task<> FetchAndOpen();
  void Open();
  void ShowQuestion();
  void ShowAnswers();
  void Judge(Verdict verdict, int pressed);
  Task<> NextQuizz(bool hasWon);
  Task<> ForgiveLater(int button);
  Task<> ChangeQuestionTimer();
  Task<> FreezeTime();
  Task<> ShowBorder(bool won, double seconds);
  Task<> VibrateNumberOfTimes(int count);
  // Flies button I out, then hides it for the rest of the question.
  void FlyOut(int i);
  void ShowScore();
  void ShowSoundButtons();
  void ShowPartnerLogo();
  bool UsePowerUp(const char* name, Ref<ui::Button>& control);
  void RefreshPowerUpControls();
  void Finish();
  void Colour(int button, const Color& c);
  void ShowLabel(Ref<ui::Label>& label, std::string_view text);
  double RealNow();
  double FrameNow();

  std::unique_ptr<QuestionFlow> flow_;
  Countdown countdown_;
  QuizEnd end_;
  std::optional<QuizReport> report_;
  int myScore_ = 0;
  int scoreMultiplier_ = 1;
  int myquizzNumber_ = 1;
  int fetchesLeft_ = 3;
  // Buttons flown out in this question: hidden until the next question or Change Question.
  std::vector<bool> out_;
  Color initialBorderColor_{1, 1, 1, 1};
  // A timed question must not be cut by the screen going dark.
  ScreenAwakeHold awake_;
};

}  // namespace kivo
