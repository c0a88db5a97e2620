// The quiz screen as the app plays it: one frame of "Brainko" with the countdown running and
// the answers shown (headless, and drawn offscreen at 450 x 800), and the question flow of a
// whole quiz without its screen: ten questions placed on four buttons and answered.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/game_session.h"
#include "core/store_keys.h"
#include "engine/render/offscreen.h"
#include "engine/runtime/random.h"
#include "engine/runtime/world.h"
#include "engine/store/local_store.h"
#include "engine/text/localization.h"
#include "engine/ui/event_system.h"
#include "games/quiz/question_flow.h"
#include "games/quiz/quizz_manager.h"

namespace kivo {
namespace {

// Builds eleven questions, q0 to q10, that differ only in their id and the number in their text.
// rightAnswer repeats one of the answers word for word.
std::vector<Data> Set() {
  std::vector<Data> set;
  for (int i = 0; i < 11; ++i) {
    Data d;
    d.id = "q" + std::to_string(i);
    d.question = "Which of these cities is the capital of the country named in question " +
                 std::to_string(i) + "?";
    d.questionTheme = "Geography";
    d.answers = {"Tunis", "Rabat", "Algiers", "Cairo"};
    d.rightAnswer = "Tunis";
    set.push_back(d);
  }
  return set;
}

// Opens the quiz screen on a prepared room and question set. It changes process-wide state (the
// installed store, the locale, the shared random seed, the current room), so two of these must not
// live at once. dir is declared before store because members are built in declaration order and
// store takes its path from dir.
struct Quiz {
  Quiz() : dir(std::filesystem::temp_directory_path() / "kivo-bench-quiz"), store(dir.string()) {
    LocalStore::Install(&store);
    store.SetString(keys::kQuestionsLanguage, "EN");
    text::Localization::Shared().SelectLocale("EN");
    GameRandom::Shared().Seed(42);
    world.time().SetClock(clock);
    ui::Install(world);
    auto room = std::make_shared<RoomWithScoreData>();
    room->id = "r-bench";
    room->isPlayed = true;
    room->scoreData = ScoreData{1, 0, 0, 1};
    QuizzManager::currentRoom = room;
    GameSession::Begin(*room, ParticipationMethod::KivoCoins);
    QuizzData::Regular().Store(Set(), QuizzData::LanguageSource("EN"));
    // The store, locale, room, session and questions are all set before this load, so the screen
    // starts with them in place.
    ok = world.LoadSceneNow("Brainko");
    for (int i = 0; i < 5; ++i) Frame();
    // Five frames have run by now; ok stays true only if the screen has a question flow that isn't
    // over.
    auto* quiz = world.FindObjectOfType<QuizzManager>();
    ok = ok && quiz && quiz->flow() && !quiz->flow()->Over();
  }
  // This body runs before the members are destroyed, so the global store pointer is cleared while
  // store still exists. The error_code overload keeps a failed removal from throwing out of the
  // destructor.
  ~Quiz() {
    QuizzManager::currentRoom.reset();
    LocalStore::Install(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Frame() {
    // Game time moves by a fixed 1/60 s however long the frame really takes, so the countdown's
    // progress depends on the frame count alone.
    clock->Advance(1.0 / 60);
    world.Step();
  }
  std::filesystem::path dir;
  LocalStore store;
  World world;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  bool ok = false;
};

void BM_BrainkoFrameHeadless(benchmark::State& state) {
  Quiz quiz;
  if (!quiz.ok) {
    state.SkipWithError("the quiz screen did not open on its set");
    return;
  }
  // 40 s of frames stay within the first question's 50 s countdown.
  for (auto _ : state) quiz.Frame();
}
// The count is fixed because the library would otherwise choose its own and could run past the
// countdown: 2,400 timed frames plus 5 in the constructor make about 40.1 s.
BENCHMARK(BM_BrainkoFrameHeadless)->Iterations(2400)->Unit(benchmark::kMicrosecond);

void BM_BrainkoFrameDrawn(benchmark::State& state) {
  Quiz quiz;
  OffscreenRenderer renderer(450, 800);
  if (!quiz.ok || !renderer.ok()) {
    state.SkipWithError("the quiz screen did not open");
    return;
  }
  // Ten frames are drawn untimed so that the work of the first draws stays out of the figure.
  for (int i = 0; i < 10; ++i) {
    quiz.Frame();
    renderer.Draw(quiz.world);
  }
  for (auto _ : state) {
    quiz.Frame();
    benchmark::DoNotOptimize(renderer.Draw(quiz.world));
  }
}
// 600 timed frames plus 15 before them come to 10.25 s of game time, well inside the first
// countdown.
BENCHMARK(BM_BrainkoFrameDrawn)->Iterations(600)->Unit(benchmark::kMillisecond);

void BM_QuestionFlowWholeQuiz(benchmark::State& state) {
  const std::vector<Data> set = Set();
  RandomStream random(7);
  bool secondChance = false;
  for (auto _ : state) {
    // Each iteration plays a new flow from start to end, construction included. The first question
    // is pressed before Advance is asked for another, and the loop ends when Advance returns
    // false.
    QuestionFlow flow({States::Left, States::Right, States::Left, States::Right}, random);
    flow.Begin(set);
    do {
      benchmark::DoNotOptimize(flow.Press(flow.CorrectButton(), secondChance));
    } while (flow.Advance());
  }
}
BENCHMARK(BM_QuestionFlowWholeQuiz)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kivo
BENCHMARK_MAIN();
