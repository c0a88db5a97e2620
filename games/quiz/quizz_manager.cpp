/*
 * Runs one quiz screen from layout to results. Start builds the question flow and opens the quiz
 * at once when the holder has a playable set, or fetches one first. From then on the timer in
 * Update and the presses in CheckAnswer both hand a verdict to Judge, which colours the buttons; a
 * verdict that settles the question starts NextQuizz, which waits, then shows the next question or
 * calls Finish. The flow owns the answer slots and the judging, while this class keeps the score,
 * the multiplier and the buttons flown out. The pauses are coroutines, so other input can change
 * the state during each wait.
 */
#include "games/quiz/quizz_manager.h"

#include <algorithm>

#include "core/api.h"
#include "core/constants.h"
#include "core/game_session.h"
#include "core/json_reader.h"
#include "core/shaped_text.h"
#include "core/store_keys.h"
#include "core/text_join.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/random.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/text/localization.h"
#include "games/quiz/answer_proprety.h"
#include "games/quiz/number_counter.h"
#include "games/quiz/power_ups.h"
#include "games/quiz/rotate_animation.h"
#include "games/quiz/sound_manager_brainko.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(QuizzManager)

namespace {

// The run's quiz sound player, when a screen brought one.
SoundManagerBrainko* Sound() {
  // Can be null, so each call through it is tested first.
  return SoundManagerBrainko::instance;
}

// Null for a null button or one without the component; callers then go on without the animation.
RotateAnimation* AnimationOf(Answer_Proprety* b) {
  return b ? b->object().GetComponent<RotateAnimation>() : nullptr;
}

}  // namespace

// Returns the first problem found as text, or an empty string when the layout is usable. Start and
// ShowAnswers dereference every button reference without a test, so they rely on the check made
// here.
std::string QuizzManager::DidLoadLayout() {
  if (Buttons.empty()) return "the quiz needs its answer buttons";
  for (auto& b : Buttons) {
    if (!b) return "an answer button reference does not name an Answer_Proprety";
  }
  // The negated comparison refuses NaN as well as zero and negative values.
  if (!(timeRemaining > 0)) return "timeRemaining must be above 0";
  if (animationTimeAfterWin < 0) return "animationTimeAfterWin must not be negative";
  return {};
}

// The countdown's Start, Tick and ResetTimer are given this clock, while its freeze calls are
// given FrameNow; keep each call on its own clock.
double QuizzManager::RealNow() {
  return world().time().RealtimeSinceStartup();
}
double QuizzManager::FrameNow() {
  return world().time().time;
}

// Builds the key a holder must carry to be played here. A stored language "ar" gives "lang:AR",
// and an empty one falls back to the interface's language. A partner level without a room gives
// "partner:" with no id.
std::string QuizzManager::WantedSource() const {
  if (isPartnerLevel) return QuizzData::PartnerSource(currentRoom ? currentRoom->partnerId : "");
  LocalStore* store = LocalStore::Current();
  return QuizzData::LanguageSource(
      QuestionsLanguageCode(store ? store->GetString(keys::kQuestionsLanguage) : "",
                            text::Localization::Shared().SelectedCode()));
}

void QuizzManager::Start() {
  std::vector<States> layout;
  for (auto& b : Buttons) {
    // Slots are added in the order of Buttons, so one index means the same answer in the flow, in
    // out_ and on screen.
    layout.push_back(b->myState);
    // The buttons answer to the screen's controller; a template need not know its path.
    b->myQuizzManager = Ref<QuizzManager>(this);
  }
  flow_ = std::make_unique<QuestionFlow>(layout, GameRandom::Shared().Stream("quiz answers"));
  out_.assign(Buttons.size(), false);
  awake_.Take();
  if (winLoseBorder) {
    // Keeps the laid-out colour for ShowBorder to restore, then hides the border through zero
    // alpha.
    initialBorderColor_ = winLoseBorder->color;
    Color clear = initialBorderColor_;
    clear.a = 0;
    winLoseBorder->color = clear;
  }
  countdown_.timeRemaining = timeRemaining;
  Show(winCanvas, false);
  Show(screenBlocker, false);
  for (Ref<Object>* f : {&ScoreFeedback, &TimeBoostFeedback, &FreezeTimeFeedback}) Show(*f, false);
  // The flag is static, so a second chance bought in an earlier quiz shows as ready here.
  Show(SecondChanceFeedback, isSecondChance);
  Show(ChangeQuestionFeedback, false);
  ShowSoundButtons();
  ShowPartnerLogo();
  RefreshPowerUpControls();
  QuizzData& holder = isPartnerLevel ? QuizzData::Partner() : QuizzData::Regular();
  if (holder.IsPlayable(WantedSource())) {
    Open();
  } else {
    StartTask(FetchAndOpen());
  }
}

// Requests the set until the holder is playable or the attempts run out. A set that parses but is
// too short is stored, yet fails IsPlayable, so the loop asks again.
Task<> QuizzManager::FetchAndOpen() {
  Show(noQuestionsPanel, true);
  // Fixed before the first wait, so a stored set is labelled with the request it answers even if
  // the room or language changes meanwhile.
  const std::string source = WantedSource();
  QuizzData& holder = isPartnerLevel ? QuizzData::Partner() : QuizzData::Regular();
  // The holder is tested first, so a playable set ends the loop without spending an attempt.
  // fetchesLeft_ starts at 3, which allows three requests.
  while (!holder.IsPlayable(source) && fetchesLeft_-- > 0) {
    const std::string which =
        source.substr(source.find(':') + 1);  // the language code or the partner id
    const std::string url = Join({Constants::ip, quizzDataurl, which, "/", nbOfQuestions});
    log::Info(url);
    // A partner's path names no language: the header asks for the player's.
    LocalStore* store = LocalStore::Current();
    const std::string language =
        QuestionsLanguageCode(store ? store->GetString(keys::kQuestionsLanguage) : "",
                              text::Localization::Shared().SelectedCode());
    ApiAnswer request = isPartnerLevel
                            ? Api::GetDataWithHeadersAsync(url, {{"Accept-Language", language}})
                            : Api::GetDataWithLoadingAsync(url);
    ApiText answer = co_await request;
    if (!answer) {
      log::Error("Error occurred while retrieving data.");
      co_await WaitRealSeconds{2};
      continue;
    }
    if (auto set = ParseQuizzData(*answer)) holder.Store(std::move(*set), source);
  }
  // The loop also ends when the attempts are spent, so the holder is tested once more; on failure
  // the no-questions panel stays up.
  if (!holder.IsPlayable(source)) {
    log::Error("No question set to play: the quiz stays closed.");
    co_return;
  }
  Show(noQuestionsPanel, false);
  Open();
}

void QuizzManager::Open() {
  QuizzData& holder = isPartnerLevel ? QuizzData::Partner() : QuizzData::Regular();
  // When the flow refuses the set, the score, clock and question are left untouched.
  if (!flow_->Begin(holder.my_Data)) return;
  myScore_ = 0;
  scoreMultiplier_ = 1;
  if (scoreCounter)
    scoreCounter->ShowNow(0);
  else
    ShowLabel(scoreText, "0");
  countdown_.Start(RealNow());
  ShowQuestion();
}

// Skips an unset reference, which makes these labels optional in the layout.
void QuizzManager::ShowLabel(Ref<ui::Label>& label, std::string_view text) {
  if (label) SetShapedText(label.Get(), text);
}

void QuizzManager::ShowSoundButtons() {
  LocalStore* store = LocalStore::Current();
  // With neither switch stored the buttons stay as laid out.
  if (!store || (!store->HasKey(keys::kMusicToggle) && !store->HasKey(keys::kSfxToggle))) return;
  // One switch is enough to count as sound on: music 0 with effects 1 shows the "on" button.
  const bool on = store->GetInt(keys::kMusicToggle) != 0 || store->GetInt(keys::kSfxToggle) != 0;
  Show(soundOnButton, on);
  Show(soundOffButton, !on);
}

void QuizzManager::MuteEverything() {
  if (Sound()) Sound()->MuteEverything();
  Show(soundOnButton, false);
  Show(soundOffButton, true);
}

void QuizzManager::UnMuteEverything() {
  if (Sound()) Sound()->UnMuteEverything();
  Show(soundOnButton, true);
  Show(soundOffButton, false);
}

void QuizzManager::ShowPartnerLogo() {
  if (!partnerLogo || !currentRoom || currentRoom->partnerLogo.empty() || !JsonReader::instance)
    return;
  JsonReader::instance->DownloadImage(currentRoom->partnerLogo,
                                      [image = partnerLogo](std::shared_ptr<const Sprite> s) {
                                        // The download can end after the screen has gone, so the
                                        // captured reference is tested before it is used.
                                        if (!s || !image) return;
                                        image->sprite = SpriteRef(s);
                                        image->object().SetActive(true);
                                      });
}

void QuizzManager::ShowScore() {
  if (scoreCounter)
    scoreCounter->SetValue(myScore_);
  else
    ShowLabel(scoreText, std::to_string(myScore_));
}

void QuizzManager::ShowQuestion() {
  // Cleared before ShowAnswers reads it, or buttons flown out in the previous question would stay
  // hidden.
  out_.assign(Buttons.size(), false);
  const Data& q = flow_->Current();
  ShowLabel(QuestionHolder, q.question);
  ShowLabel(QuestionThemeHolder, q.questionTheme);
  if (QuestionImageHolder) {
    // A question without a picture shows none, never the previous question's.
    QuestionImageHolder->object().SetActive(false);
    QuestionImageHolder->sprite = SpriteRef();
    const std::string url = q.ImageUrl();
    if (!url.empty() && JsonReader::instance) {
      // Number and id are copied for the callback, which may run long after this method. The id
      // still tells questions apart if one is swapped under the same number.
      const int shownNumber = flow_->QuizzNumber();
      const std::string shownId = q.id;
      JsonReader::instance->DownloadImage(
          url, [image = QuestionImageHolder, self = Ref<QuizzManager>(this), shownNumber,
                shownId](std::shared_ptr<const Sprite> s) {
            // A picture that arrives after its question has gone is not shown.
            if (!s || !image || !self) return;
            const QuestionFlow* flow = self->flow();
            if (flow->QuizzNumber() != shownNumber || flow->Current().id != shownId) return;
            image->sprite = SpriteRef(s);
            image->object().SetActive(true);
          });
    }
  }
  ShowAnswers();
}

// Copies the flow's slots onto the buttons. It holds no state of its own, so it can be called
// again after any change to the slots or to out_.
void QuizzManager::ShowAnswers() {
  const auto& slots = flow_->Buttons();
  const bool arabic =
      LocalStore::Current() && LocalStore::Current()->GetString(keys::kQuestionsLanguage) == "AR";
  for (size_t i = 0; i < Buttons.size(); ++i) {
    Answer_Proprety* b = Buttons[i].Get();
    b->myState = slots[i].myState;
    b->isRightQuestion = slots[i].isRightQuestion;
    // A button flying out stays shown until it is out of sight.
    const RotateAnimation* a = AnimationOf(b);
    b->object().SetActive((slots[i].visible && !out_[i]) || (a && a->flying()));
    SetShapedText(b->answerText.Get(), slots[i].text);
    if (arabic) b->answerText->alignment = ui::TextAnchor::MiddleRight;
  }
}

// Ignores an index outside the buttons, such as the -1 used when no button was pressed.
void QuizzManager::Colour(int button, const Color& c) {
  if (button < 0 || button >= static_cast<int>(Buttons.size())) return;
  if (Buttons[button]->answerBg) Buttons[button]->answerBg->color = c;
}

void QuizzManager::Update() {
  // Nothing runs before Start has built the flow, or once the questions are over.
  if (!flow_ || flow_->Over()) return;
  if (countdown_.Tick(RealNow())) {
    log::Info("Time is Done");
    // No button was pressed, hence -1.
    Judge(flow_->TimeOut(), -1);
  }
  if (timeText) timeText->SetText(Countdown::DisplayTime(countdown_.remainingTime));
}

// Translates the button into its index, which is how the flow knows it. A button that is not in
// the list is passed on as -1.
void QuizzManager::CheckAnswer(Answer_Proprety* button) {
  if (!flow_) return;
  int index = -1;
  for (size_t i = 0; i < Buttons.size(); ++i) {
    if (Buttons[i].Get() == button) index = static_cast<int>(i);
  }
  Judge(flow_->Press(index, isSecondChance), index);
}

// Shows the verdict and picks what follows. Right, Wrong and TimeOut lead to NextQuizz; Forgiven
// keeps the question open and removes the pressed button; Ignored changes nothing.
void QuizzManager::Judge(Verdict verdict, int pressed) {
  const int correct = flow_->CorrectButton();
  switch (verdict) {
    case Verdict::Ignored:
      return;
    case Verdict::Right:
      // Neutral goes on first because the last colour set wins; the other order would grey out the
      // correct answer.
      for (int i = 0; i < static_cast<int>(Buttons.size()); ++i) Colour(i, neutralAnswerColor);
      Colour(correct, correctAnswerColor);
      if (Sound()) Sound()->PlayCorrectAnswerSound();
      StartTask(NextQuizz(true));
      return;
    case Verdict::Forgiven:
      Colour(pressed, wrongAnswerColor);
      if (RotateAnimation* a = AnimationOf(Buttons[pressed].Get())) a->DoShake();
      Show(SecondChanceFeedback, false);
      StartTask(ForgiveLater(pressed));
      return;
    case Verdict::Wrong:
      for (int i = 0; i < static_cast<int>(Buttons.size()); ++i) {
        // Buttons already eliminated keep their colour.
        if (flow_->Buttons()[i].myState != States::Disabled) Colour(i, neutralAnswerColor);
      }
      // Indexes Buttons directly, so this verdict needs a real pressed button.
      if (RotateAnimation* a = AnimationOf(Buttons[pressed].Get())) a->DoShake();
      Colour(correct, correctAnswerColor);
      Colour(pressed, wrongAnswerColor);
      log::Info("wrong answer");
      if (Sound()) Sound()->PlayWrongAnswerSound();
      StartTask(NextQuizz(false));
      return;
    case Verdict::TimeOut:
      Colour(correct, correctAnswerColor);
      StartTask(NextQuizz(false));
      return;
  }
}

Task<> QuizzManager::ForgiveLater(int button) {
  co_await WaitSeconds{0.5};
  // The flow leaves its waiting state before FlyOut and ShowAnswers read the slots.
  flow_->EndSecondChanceWait();
  FlyOut(button);
  StartTask(VibrateNumberOfTimes(3));
  Colour(button, initialAnswerColor);
  if (Sound()) Sound()->PlayWrongAnswerSound();
  ShowAnswers();
}

// Starts the exit animation and marks the button as out when it ends. Without an animation
// component the button is hidden at once.
void QuizzManager::FlyOut(int i) {
  if (i < 0 || i >= static_cast<int>(Buttons.size())) return;
  Answer_Proprety* b = Buttons[i].Get();
  const States direction = flow_->Buttons()[i].oldState;
  // Captured so that an animation ending after the question has changed does not hide a button of
  // the new one.
  const int question = flow_->QuizzNumber();
  auto hide = [self = Ref<QuizzManager>(this), i, question] {
    if (!self || !self->flow_) return;
    // Only for the question it was eliminated in; a new question shows every button.
    if (self->flow_->QuizzNumber() == question && !self->out_.empty()) self->out_[i] = true;
    // Runs even when the question has changed, so the button takes on the visibility of its
    // current slot.
    self->ShowAnswers();
  };
  if (RotateAnimation* a = AnimationOf(b))
    a->FlyOut(direction, hide);
  else
    hide();
}

// Starts the pulses 0.2 seconds apart, so a count of 3 takes about 0.6 seconds.
Task<> QuizzManager::VibrateNumberOfTimes(int count) {
  for (int k = 0; k < count; ++k) {
    SoundManagerBrainko::Vibrate(100, 255);
    co_await WaitSeconds{0.2};
  }
}

// Shows the border in its laid-out colour for the given time, then makes it transparent again.
Task<> QuizzManager::ShowBorder(bool won, double seconds) {
  if (!winLoseBorder) co_return;
  winLoseBorder->color = initialBorderColor_;
  winLoseBorder->sprite = won ? winBorder : loseBorder;
  co_await WaitSeconds{seconds};
  Color clear = initialBorderColor_;
  clear.a = 0;
  winLoseBorder->color = clear;
}

Task<> QuizzManager::NextQuizz(bool hasWon) {
  // The clock stops before the pause and before the remaining time is turned into points.
  countdown_.Stop();
  // Started without being awaited, so the border shows during the pause below and not before it.
  StartTask(ShowBorder(hasWon, static_cast<double>(animationTimeAfterWin)));
  if (hasWon) {
    SoundManagerBrainko::Vibrate(300, 255);
    log::Info("win Vibration");
    const int points = TimeScore(countdown_.remainingTime, scoreMultiplier_);
    myScore_ += points;
    if (Sound()) Sound()->PlayScoreSound();
    ShowScore();
  } else {
    StartTask(VibrateNumberOfTimes(3));
  }
  Show(screenBlocker, true);
  co_await WaitSeconds{static_cast<double>(animationTimeAfterWin)};
  Show(screenBlocker, false);
  // Clears the verdict colours before the buttons are used for the next question.
  for (int i = 0; i < static_cast<int>(Buttons.size()); ++i) Colour(i, initialAnswerColor);
  if (!flow_->Advance()) {
    Finish();
    co_return;
  }
  // Double Score covers one question, so the multiplier falls back here, after the points were
  // added.
  scoreMultiplier_ = 1;
  countdown_.ResetTimer(RealNow());
  myquizzNumber_ += 1;
  ShowLabel(quizzNumberText, std::to_string(myquizzNumber_));
  for (Ref<Object>* f : {&ScoreFeedback, &TimeBoostFeedback, &FreezeTimeFeedback}) Show(*f, false);
  ShowQuestion();
}

// Spends the named power-up and returns true only if that worked; callers apply the effect only
// then. The state tests come before UseUp, so a refused press costs nothing.
bool QuizzManager::UsePowerUp(const char* name, Ref<ui::Button>& control) {
  LocalStore* store = LocalStore::Current();
  // A power-up pressed on a judged question, or twice, is not spent.
  if (!store || !flow_ || flow_->Over() || flow_->Judged()) return false;
  if (!PowerUpOwnership::UseUp(*store, name)) return false;
  if (control) control->SetInteractable(false);
  SoundManagerBrainko::Vibrate(150, 2);
  if (Sound()) Sound()->PlayPowerupSound();
  return true;
}

void QuizzManager::RefreshPowerUpControls() {
  LocalStore* store = LocalStore::Current();
  if (!store) return;
  // These names must match the ones passed to UsePowerUp, since both look up ownership by name.
  const std::pair<const char*, Ref<ui::Button>*> controls[] = {
      {"Boost Time", &boostTimeButton},   {"Double Score", &doubleScoreButton},
      {"Fifty/Fifty", &fiftyFiftyButton}, {"Change Question", &changeQuestionButton},
      {"Freeze Time", &freezeTimeButton}, {"Second Chance", &secondChanceButton}};
  for (auto& [name, control] : controls) {
    if (*control) (*control)->SetInteractable(PowerUpOwnership::Owned(*store, name));
  }
}

void QuizzManager::FiftyFifty() {
  if (!UsePowerUp("Fifty/Fifty", fiftyFiftyButton)) return;
  // The flow picks the answers to remove; ShowAnswers then keeps those still flying visible until
  // their animation ends.
  for (int i : flow_->FiftyFifty()) FlyOut(i);
  ShowAnswers();
}

void QuizzManager::ChangeQuestion() {
  if (!UsePowerUp("Change Question", changeQuestionButton)) return;
  Show(ChangeQuestionFeedback, true);
  StartTask(ChangeQuestionTimer());
}

Task<> QuizzManager::ChangeQuestionTimer() {
  // The question can be judged during this half second, so the flow is asked for the swap only
  // afterwards.
  co_await WaitSeconds{0.5};
  // Judged meanwhile: the swap no longer applies.
  if (flow_->ChangeQuestion()) ShowQuestion();
}

void QuizzManager::FreezeTimer() {
  if (!UsePowerUp("Freeze Time", freezeTimeButton)) return;
  Show(FreezeTimeFeedback, true);
  StartTask(FreezeTime());
}

// Freezes the countdown for freezeTimeSeconds, 6 by default. Both calls must be given the same
// clock.
Task<> QuizzManager::FreezeTime() {
  countdown_.FreezeTime(FrameNow());
  co_await WaitSeconds{static_cast<double>(freezeTimeSeconds)};
  countdown_.UnfreezeTime(FrameNow());
}

void QuizzManager::BoostTime() {
  if (!UsePowerUp("Boost Time", boostTimeButton)) return;
  Show(TimeBoostFeedback, true);
  countdown_.BoostTime(static_cast<float>(boostTimeSeconds));
}

void QuizzManager::DoubleScore() {
  if (!UsePowerUp("Double Score", doubleScoreButton)) return;
  Show(ScoreFeedback, true);
  // Read by NextQuizz when it scores the current question; points earned earlier are not doubled.
  scoreMultiplier_ = 2;
}

void QuizzManager::SecondChance() {
  if (!UsePowerUp("Second Chance", secondChanceButton)) return;
  Show(SecondChanceFeedback, true);
  // Handed to the flow with each press from now on, in later questions too.
  isSecondChance = true;
}

// Reached from the last question and from QuitQuizz. end_ gives a report only once, so a second
// call returns before anything is queued, saved or shown again.
void QuizzManager::Finish() {
  LocalStore* store = LocalStore::Current();
  if (!store) return;
  std::optional<QuizReport> r;
  // The endless flag is tested first, so a room left set from earlier play is not credited with an
  // endless quiz.
  if (isEndlessBrainko) {
    // The endless quiz's level comes from its progress fetch ("level").
    r = end_.FinishEndlessQuiz(std::max(1, store->GetInt(keys::kLevel)), myScore_, *store);
  } else if (currentRoom) {
    r = end_.FinishRoomQuiz(*currentRoom, isPartnerLevel, myLevel, myScore_, *store);
  } else {
    log::Error("The quiz ended without a room: nothing to report.");
  }
  if (!r) return;
  report_ = r;
  // The report is queued, in the same save as the progress, before anything shows it.
  if (!GameSession::QueueReport(r->body)) log::Error("The quiz's score report was not queued.");
  // Also runs when queueing failed, so the progress written to the store is still kept.
  store->Save();
  if (Sound()) Sound()->PlayWinQuizzSound();
  Show(winCanvas, true);
  if (WinNumberCounter) {
    // The results count up to the figure.
    WinNumberCounter->ShowNow(0);
    WinNumberCounter->SetValue(r->resultsFigure);
  } else {
    ShowLabel(WinScore, std::to_string(r->resultsFigure));
  }
}

void QuizzManager::QuitQuizz() {
  if (!flow_) return;
  // Stops the clock before the quiz is reported and the scene changes.
  countdown_.Stop();
  // A quiz left early counts what it earned and moves the level on, as a finished one does;
  // one already reported is not reported again.
  Finish();
  // The scene changes even when Finish had nothing to report; the endless quiz goes to its own
  // scene and the others to the level screen.
  world().LoadScene(std::string(isEndlessBrainko ? "EndlessBrainko" : "Levels"));
}

}  // namespace kivo
