/*
 * Drives coroutine tasks started on a component and checks when each kind of wait lets them go on
 * and what ends them early. A test builds a Harness and an object, starts lambdas that return a
 * Task and moves the world on with Step, Frames or Advance. The tasks report back through the
 * component's list of strings or through pointers to the test's own locals. Those locals therefore
 * have to outlive the tasks that write to them.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/harness.h"

namespace kivo::test {

class Runner : public Component {
  KIVO_COMPONENT(Runner)
 public:
  std::vector<std::string> seen;
};

// Clears the flag on destruction, which shows from outside that a coroutine frame holding one has
// been freed.
struct Alive {
  bool* flag;
  ~Alive() { *flag = false; }
};

TEST(Tasks, WaitsForGameTimeRealTimeFramesAndConditions) {
  Harness h;
  auto* r = h.world().CreateObject("R")->AddComponent<Runner>();
  bool go = false;
  // The task lambdas capture nothing and take what they need as parameters. Parameters are copied
  // into the coroutine frame, while captures would stay in the lambda object, a temporary that is
  // gone after this statement.
  r->StartTask([](Runner* r, bool* go) -> Task<> {
    r->seen.push_back("start");
    co_await NextFrame{};
    r->seen.push_back("frame");
    co_await WaitSeconds{1.0};
    r->seen.push_back("game");
    co_await WaitRealSeconds{1.0};
    r->seen.push_back("real");
    co_await WaitUntil{[go] { return *go; }};
    r->seen.push_back("cond");
  }(r, &go));
  EXPECT_EQ(r->seen, (std::vector<std::string>{"start"}));  // runs at once to its first wait
  h.Step();
  EXPECT_EQ(r->seen.back(), "frame");
  h.world().time().timeScale = 0;
  // Five seconds is well past the one-second wait, so only the zero time scale can be holding the
  // task.
  h.Advance(5);
  EXPECT_EQ(r->seen.back(), "frame");  // game time is stopped
  h.world().time().timeScale = 1;
  h.Advance(1.0);
  EXPECT_EQ(r->seen.back(), "game");
  h.world().time().timeScale = 0;  // real time still runs
  h.Advance(1.0);
  EXPECT_EQ(r->seen.back(), "real");
  // The condition is still false, so passing frames alone must not let the task go on.
  h.Frames(3);
  EXPECT_EQ(r->seen.back(), "real");
  go = true;
  h.Step();
  EXPECT_EQ(r->seen.back(), "cond");
  EXPECT_EQ(h.world().tasks().Count(), 0u);
}

TEST(Tasks, OwnerDestroyedNeverResumesAndFreesFrames) {
  Harness h;
  auto* o = h.world().CreateObject("R");
  auto* r = o->AddComponent<Runner>();
  bool alive = true;
  bool resumed = false;
  auto child = [](bool* alive) -> Task<int> {
    Alive guard{alive};
    co_await WaitSeconds{10};
    co_return 1;
  };
  // The child lambda comes in by value as a parameter, for the outer lambda has no captures to
  // hold it.
  r->StartTask([](decltype(child) child, bool* alive, bool* resumed) -> Task<> {
    co_await child(alive);
    *resumed = true;
  }(child, &alive, &resumed));
  h.Step();
  h.world().Destroy(o);
  // Destroy takes effect at the end of a frame, so a step has to pass before the guard is checked.
  h.Step();
  EXPECT_FALSE(alive);  // the nested task's locals were destroyed with it
  // Goes past the ten-second wait: a task that had survived would resume here and set the flag.
  h.Advance(20);
  EXPECT_FALSE(resumed);
  EXPECT_EQ(h.world().tasks().Count(), 0u);
}

TEST(Tasks, DeactivationStopsTasksAndStopAllTasksToo) {
  Harness h;
  auto* o = h.world().CreateObject("R");
  auto* r = o->AddComponent<Runner>();
  int ticks = 0;
  auto loop = [](int* ticks) -> Task<> {
    while (true) {
      co_await NextFrame{};
      ++*ticks;
    }
  };
  r->StartTask(loop(&ticks));
  h.Frames(3);
  EXPECT_EQ(ticks, 3);
  o->SetActive(false);
  h.Frames(3);
  EXPECT_EQ(ticks, 3);
  o->SetActive(true);
  // Activating the object again does not revive the old loop. The two new ones add one tick each
  // in the next step, 3 + 2 = 5; a revived loop would make it 6.
  r->StartTask(loop(&ticks));
  r->StartTask(loop(&ticks));
  h.Step();
  EXPECT_EQ(ticks, 5);
  r->StopAllTasks();
  h.Frames(2);
  EXPECT_EQ(ticks, 5);
  // An inactive object cannot start one.
  o->SetActive(false);
  EXPECT_FALSE(r->StartTask(loop(&ticks)));
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "inactive"));
}

TEST(Tasks, FutureResultsAndNestedValues) {
  Harness h;
  auto* r = h.world().CreateObject("R")->AddComponent<Runner>();
  FutureSource<std::string> source;
  auto inner = [](Future<std::string> f) -> Task<std::string> {
    std::string v = co_await f;
    co_return v + "!";
  };
  // The nested task is made by the caller and passed by value, so the outer frame holds it while
  // waiting for its string.
  r->StartTask([](Runner* r, Task<std::string> t) -> Task<> { r->seen.push_back(co_await t); }(
                                                      r, inner(source.GetFuture())));
  h.Frames(5);
  EXPECT_TRUE(r->seen.empty());
  source.Resolve("answer");
  h.Step();
  EXPECT_EQ(r->seen, (std::vector<std::string>{"answer!"}));
}

// Between frames only answers move on: a task awaiting a Future or an answer's condition goes
// on as soon as its value is there; every other wait keeps to the frames.
TEST(Tasks, BetweenFramesOnlyAwaitedAnswersResume) {
  Harness h;
  auto* r = h.world().CreateObject("R")->AddComponent<Runner>();
  FutureSource<std::string> source;
  bool answered = false, flag = false;
  r->StartTask([](Runner* r, Future<std::string> f) -> Task<> {
    r->seen.push_back(co_await f);
    co_await NextFrame{};
    r->seen.push_back("next frame");
  }(r, source.GetFuture()));
  r->StartTask([](Runner* r, bool* answered) -> Task<> {
    co_await WaitForAnswer{[answered] { return *answered; }};
    r->seen.push_back("callback answer");
  }(r, &answered));
  r->StartTask([](Runner* r, bool* flag) -> Task<> {
    co_await WaitUntil{[flag] { return *flag; }};
    r->seen.push_back("condition");
  }(r, &flag));
  r->StartTask([](Runner* r) -> Task<> {
    co_await NextFrame{};
    r->seen.push_back("frame");
  }(r));
  h.world().tasks().ResumeAnswered();
  EXPECT_TRUE(r->seen.empty());

  source.Resolve("future answer");
  // Both flags turn true together, yet only the WaitForAnswer task may go on before the next step.
  answered = flag = true;
  h.world().TakeAnswers();
  EXPECT_EQ(r->seen, (std::vector<std::string>{"future answer", "callback answer"}));
  h.world().TakeAnswers();  // a frame wait begun between frames waits for the next frame
  EXPECT_EQ(r->seen.size(), 2u);
  h.Step();
  // The step resumes the tasks in the order they were started, although the first one began its
  // frame wait last.
  EXPECT_EQ(r->seen, (std::vector<std::string>{"future answer", "callback answer", "next frame",
                                               "condition", "frame"}));
}

TEST(Tasks, AnExceptionEndsOnlyThatTaskAndIsLogged) {
  Harness h;
  auto* r = h.world().CreateObject("R")->AddComponent<Runner>();
  int ticks = 0;
  r->StartTask([]() -> Task<> {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }());
  r->StartTask([](int* ticks) -> Task<> {
    for (int i = 0; i < 3; ++i) {
      co_await NextFrame{};
      ++*ticks;
    }
  }(&ticks));
  // Both tasks resume in the first frame, where one throws. The loop needs two frames after that
  // to reach 3, and the fourth shows that it has ended.
  h.Frames(4);
  EXPECT_TRUE(h.log().Contains(LogLevel::Error, "boom"));
  EXPECT_EQ(ticks, 3);
}

TEST(Tasks, ATaskMayDestroyItsOwnObject) {
  Harness h;
  auto* o = h.world().CreateObject("R");
  auto* r = o->AddComponent<Runner>();
  bool after = false;
  r->StartTask([](Object* o, bool* after) -> Task<> {
    co_await NextFrame{};
    // This runs inside the coroutine that goes with its owner, so the removal has to wait until
    // the task has suspended again.
    o->world().Destroy(o);
    co_await NextFrame{};
    *after = true;  // never reached: the owner went at the end of the frame
  }(o, &after));
  h.Frames(3);
  EXPECT_FALSE(after);
  EXPECT_EQ(h.Find("R"), nullptr);
}

}  // namespace kivo::test
