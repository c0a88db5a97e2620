/*
 * Runs small text scripts against a game world and checks what the script driver did. Text goes
 * through ParseScript into steps, Make wires those steps to hooks that record taps and typed text
 * in the fixture, and then Tick and Step alternate until the driver's status leaves Running.
 * Assertions compare the recordings, the local store, the driver's output or its failure text. The
 * recordings belong to the fixture and not to a driver, so they carry over when one test makes
 * several drivers.
 */
#include "engine/automation/driver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/runtime/component.h"
#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"
#include "tests/support/harness.h"

namespace kivo::test {

// A component with a flag and a text, as a game's button might carry.
class Mark : public Component {
  KIVO_COMPONENT(Mark)
 public:
  bool right = false;
  std::string label;
  // The names passed here are what scripts use to pick a field, as in "tap-where Canvas Mark right
  // true". Renaming one means changing those scripts too.
  template <class V>
  void Fields(V& v) {
    v.Field("right", right);
    v.Field("label", label);
  }
};
KIVO_REGISTER_COMPONENT(Mark)

TEST(Script, ParsesStepsAndRefusesBadLines) {
  std::vector<ScriptStep> steps;
  std::string err;
  ASSERT_TRUE(
      ParseScript("# a comment\n\n  tap Canvas/Ok\ntype Canvas/Name  Jane Doe \nswipe 1 2 3 4\n"
                  "type \"Canvas/Item Label\" two words\n"
                  "type Canvas/Name \"  say \"hi\"  \"\n",
                  steps, err))
      << err;
  ASSERT_EQ(steps.size(), 5u);
  // Quotes keep the outer spaces of a last argument, and the quotes around hi stay as text.
  EXPECT_EQ(steps[4].args, (std::vector<std::string>{"Canvas/Name", "  say \"hi\"  "}));
  // Without quotes, the last argument is the rest of the line: the two spaces before Jane are
  // dropped, but the one after Doe stays.
  EXPECT_EQ(steps[1].args, (std::vector<std::string>{"Canvas/Name", "Jane Doe "}));
  EXPECT_EQ(steps[3].args, (std::vector<std::string>{"Canvas/Item Label", "two words"}));
  EXPECT_EQ(steps[1].line, 4);
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {{"fly away", "line 1: unknown step \"fly\""},
               {"tap", "line 1: \"tap\" needs 1 argument(s)"},
               {"\n\ntap A B", "line 3: too many arguments for \"tap\""},
               {"tap \"Canvas/Open", "line 1: a quote is not closed"}};
  for (auto& c : cases) {
    steps.clear();
    EXPECT_FALSE(ParseScript(c.script, steps, err));
    EXPECT_EQ(err, c.error);
  }
}

struct DriverFixture : ::testing::Test {
  Harness h;
  std::vector<std::string> tapped;
  std::map<std::string, std::string> texts;
  LocalStore* store = &h.store();

  Driver Make(const std::string& script, double frameSeconds = 0) {
    std::vector<ScriptStep> steps;
    std::string err;
    // EXPECT, since ASSERT returns without a value and this function must return a Driver. A
    // script that does not parse still marks the test as failed.
    EXPECT_TRUE(ParseScript(script, steps, err)) << err;
    DriverHooks hooks;
    hooks.tap = [this](Object& o) {
      tapped.push_back(o.Path());
      return true;
    };
    hooks.type = [this](Object& o, const std::string& t) {
      texts[o.Path()] = t;
      return true;
    };
    hooks.textOf = [this](Object& o) -> std::optional<std::string> {
      auto it = texts.find(o.Path());
      if (it == texts.end()) return std::nullopt;
      return it->second;
    };
    hooks.frameSeconds = frameSeconds;
    return Driver(h.world(), store, hooks, std::move(steps));
  }

  // Steps frames until the driver ends or a bound passes.
  Driver::Status Run(Driver& d, double maxSeconds = 30) {
    // Allows about 600 frames by default, 30 s in steps of 0.05 s. When the bound passes first,
    // the returned status is still Running, so a caller's check for Passed or Failed catches it.
    for (double t = 0; t < maxSeconds; t += 0.05) {
      if (d.Tick() != Driver::Status::Running) break;
      h.Step(0.05);
    }
    return d.status();
  }
};

TEST_F(DriverFixture, RunsStepsAcrossFrames) {
  auto* canvas = h.world().CreateObject("Canvas");
  h.world().CreateObject("Ok", canvas);
  h.world().CreateObject("Name", canvas);
  auto* later = h.world().CreateObject("Later", canvas);
  later->SetActive(false);
  auto d = Make(
      "tap Canvas/Ok\n"
      "type Canvas/Name Jane\n"
      "expect-text Canvas/Name Jane\n"
      "expect-hidden Canvas/Later\n"
      "wait-until-visible Canvas/Later 5\n"
      "store-set coins 250\n"
      "store-set name Jane Doe\n"
      "store-get coins\n"
      "wait 1\n");
  h.world().Post([] {});
  int frames = 0;
  while (d.Tick() == Driver::Status::Running && frames < 400) {
    // Shown just before the twentieth step, after about 1 s of the 5 s that wait-until-visible
    // allows. By then expect-hidden must already have run.
    if (++frames == 20) later->SetActive(true);
    h.Step(0.05);
  }
  ASSERT_EQ(d.status(), Driver::Status::Passed) << d.failure();
  EXPECT_EQ(tapped, (std::vector<std::string>{"Canvas/Ok"}));
  EXPECT_EQ(store->GetInt("coins"), 250);
  EXPECT_EQ(store->GetString("name"), "Jane Doe");
  EXPECT_EQ(d.output(), (std::vector<std::string>{"coins=250"}));
  auto dump = (h.dataDir() / "store.json").string();
  auto d2 = Make("dump-store " + dump);
  ASSERT_EQ(Run(d2), Driver::Status::Passed) << d2.failure();
  std::ifstream in(dump);
  auto j = nlohmann::json::parse(in);
  // Compared with a number: a value dumped as the text "250" would not be equal.
  EXPECT_EQ(j["coins"], 250);
  EXPECT_EQ(j["name"], "Jane Doe");
}

TEST_F(DriverFixture, TapWhereTapsTheFirstShownObjectWhoseFieldMatches) {
  auto* canvas = h.world().CreateObject("Canvas");
  auto* row = h.world().CreateObject("Row", canvas);
  struct Made {
    const char* name;
    bool right;
    const char* label;
    bool shown;
  } made[] = {{"A", false, "Paris", true},
              {"B", true, "Rome", false},  // hidden: never tapped
              {"C", true, "New York", true},
              {"D", true, "Oslo", true}};
  for (auto& m : made) {
    auto* o = h.world().CreateObject(m.name, row);
    auto* mark = o->AddComponent<Mark>();
    mark->right = m.right;
    mark->label = m.label;
    o->SetActive(m.shown);
  }
  // C answers the first search though B and D match too: B is hidden and D comes later. Rome
  // belongs to B alone, so that search fails, and no object here carries a component named Other.
  struct Case {
    const char* step;
    const char* tapped;  // nullptr: the step fails
  } cases[] = {{"tap-where Canvas Mark right true", "Canvas/Row/C"},
               {"tap-where Canvas Mark label New York", "Canvas/Row/C"},
               {"tap-where Canvas/Row Mark right false", "Canvas/Row/A"},
               {"tap-where Canvas Mark label Rome", nullptr},
               {"tap-where Canvas Other right true", nullptr}};
  for (auto& c : cases) {
    tapped.clear();
    auto d = Make(c.step);
    auto status = Run(d);
    if (c.tapped) {
      EXPECT_EQ(status, Driver::Status::Passed) << c.step << ": " << d.failure();
      EXPECT_EQ(tapped, (std::vector<std::string>{c.tapped})) << c.step;
    } else {
      EXPECT_EQ(status, Driver::Status::Failed) << c.step;
      EXPECT_TRUE(tapped.empty()) << c.step;
    }
  }
}

TEST_F(DriverFixture, StoreWaitsEndWhenTheKeyChangesOrFailAtTheirBound) {
  h.world().CreateObject("Canvas");
  auto d = Make("wait-until-stored report 5\nwait-until-cleared report 5\n");
  int frames = 0;
  while (d.Tick() == Driver::Status::Running && frames < 400) {
    ++frames;
    if (frames == 10) store->SetString("report", "{}");
    if (frames == 20) store->SetString("report", "");
    h.Step(0.05);
  }
  ASSERT_EQ(d.status(), Driver::Status::Passed) << d.failure();
  // The second wait cannot end before the key is written again at frame 20, so fewer frames would
  // mean it passed while the report was still there.
  EXPECT_GE(frames, 20);
  auto late = Make("wait-until-stored never 1");
  EXPECT_EQ(Run(late), Driver::Status::Failed);
  EXPECT_NE(late.failure().find("\"never\" holding a value within"), std::string::npos)
      << late.failure();
}

TEST_F(DriverFixture, AFailedStepNamesTheStepTheExpectationAndTheFinding) {
  h.world().CreateObject("Canvas");
  // The failures are fragments, matched with find. The last script gets through ParseScript, which
  // Make checks, so "soon" is turned down as a number only when the step runs.
  struct Case {
    const char* script;
    const char* failure;
  } cases[] = {
      {"tap Canvas/Missing",
       "line 1 \"tap Canvas/Missing\": expected an object at \"Canvas/Missing\", found none"},
      {"expect-scene Main", "expected scene \"Main\", found \"\""},
      {"wait-until-scene Main 1", "expected scene \"Main\" within 1 s, found \"\""},
      {"expect-visible Canvas/Nope", "expected \"Canvas/Nope\" visible, found no such object"},
      {"expect-log hello there", "expected a log line containing \"hello there\", found none"},
      {"wait soon", "expected a number, found \"soon\""},
  };
  for (auto& c : cases) {
    auto d = Make(c.script);
    EXPECT_EQ(Run(d), Driver::Status::Failed) << c.script;
    EXPECT_NE(d.failure().find(c.failure), std::string::npos) << d.failure();
  }
}

TEST_F(DriverFixture, SwipeMovesThePrimaryPointerOverTime) {
  std::vector<Vec2> seen;
  h.world().AddFrameHook(FramePhase::Input, [&] {
    for (auto& t : h.world().input().touches()) seen.push_back(t.position);
  });
  auto d = Make("swipe 100 200 700 200 0.5\nexpect-log nothing");
  Run(d);
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen.front(), (Vec2{100, 200}));
  EXPECT_EQ(seen.back(), (Vec2{700, 200}));
  EXPECT_GT(seen[seen.size() / 2].x, 100);
}

TEST_F(DriverFixture, TouchBeginsInExactlyOneFrameAtItsCanvasPoint) {
  int began = 0;
  Vec2 where;
  h.world().AddFrameHook(FramePhase::Input, [&] {
    for (auto& t : h.world().input().touches())
      if (t.phase == TouchPhase::Began) {
        ++began;
        where = t.position;
      }
  });
  // The three further frames give a repeated Began time to show up in the count.
  auto d = Make("touch 720 300\nframes 3");
  ASSERT_EQ(Run(d), Driver::Status::Passed) << d.failure();
  EXPECT_EQ(began, 1);
  EXPECT_EQ(where, (Vec2{720, 300}));
  EXPECT_FALSE(h.world().input().PointerHeld());
}

TEST_F(DriverFixture, WithAFrameLengthEveryWaitCountsGameFrames) {
  // Frames drawn slowly or quickly in real time wait the same number of frames.
  for (double frameDt : {0.005, 0.05}) {
    // At 0.02 s a game frame, "wait 1" takes 50 frames and the 0.1 s bound takes 5, which gives
    // the 55 below. Counted by step length, the first wait alone would take 200 frames at 0.005 s
    // or 20 at 0.05 s.
    auto d = Make("wait 1\nwait-until-visible Canvas/Never 0.1", 0.02);
    int frames = 0;
    while (d.Tick() == Driver::Status::Running && frames < 1000) {
      ++frames;
      h.Step(frameDt);
    }
    EXPECT_EQ(d.status(), Driver::Status::Failed);
    EXPECT_EQ(frames, 55) << "at " << frameDt << " s a frame";
  }
}

}  // namespace kivo::test
