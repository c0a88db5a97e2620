/*
 * Builds small animation controllers from JSON text, loads them through the same layout path as a
 * scene object, and checks what the animator does as a virtual clock is stepped. A test hands its
 * controller to a rig, which writes it to a temporary assets folder, starts a harness on that
 * folder and loads one object carrying an animator and a probe. The test then sets parameters or
 * plays states, steps the frames and reads back the state, the sprite, the curves or the probe's
 * record of events. The last two tests turn to loading itself: broken controllers must refuse the
 * layout with a clear message, and the real assets must load.
 */
#include "engine/anim/animator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace kivo::test {

using anim::Animator;

// The receiver of animation events in these tests.
class AnimProbe : public Component {
  // Controllers and layouts name this type by the string "AnimProbe", so the class name is part of
  // the test data: renaming it means changing the JSON too.
  KIVO_COMPONENT(AnimProbe)
 public:
  // Events in firing order: "hit" for Hit, the event's own argument for Say. Tests compare the
  // whole list, so an extra or repeated event fails them as well.
  std::vector<std::string> calls;
  // Optional; lets a test act from inside an event, for instance to change the state while the
  // animator is still working through a frame.
  std::function<void()> onHit;
  template <class V>
  void Fields(V& v) {
    // The operations a controller event may name in "op". Hit takes no argument and Say needs one;
    // the refusal cases further down rely on this difference.
    v.Op("Hit", &AnimProbe::Hit);
    v.Op("Say", &AnimProbe::Say);
  }
  void Hit() {
    // Recorded before the callback runs, so the hit is in the list even when the callback switches
    // the state.
    calls.push_back("hit");
    if (onHit) onHit();
  }
  void Say(const std::string& text) { calls.push_back(text); }
};
KIVO_REGISTER_COMPONENT(AnimProbe)

// An assets folder holding the given controllers (name -> JSON text) for one test.
class AnimAssets {
 public:
  explicit AnimAssets(const std::map<std::string, std::string>& controllers) {
    // The process id keeps test processes running side by side apart, and the serial keeps folders
    // within one process apart.
    static int serial = 0;
    dir_ = std::filesystem::temp_directory_path() /
           ("kivo-anim-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
    std::filesystem::create_directories(dir_ / "anim");
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // harness reads it.
    for (auto& [name, text] : controllers) std::ofstream(dir_ / "anim" / (name + ".json")) << text;
  }
  ~AnimAssets() {
    // With an error code the removal does not throw, which matters in a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string dir() const { return dir_.string(); }

 private:
  std::filesystem::path dir_;
};

// An object "Hero" with an animator on the named controller and an event receiver.
struct Rig {
  // Members are built in declaration order, so assets must stay declared before h: the files have
  // to exist when the harness gets the folder, and they outlive it on the way out.
  Rig(const std::string& controllerJson)
      : assets(std::map<std::string, std::string>{{"Test", controllerJson}}), h(assets.dir()) {
    // Raises the cap on a single frame's time so that long steps, such as the 2.5 s one in the
    // event test, count in full.
    h.world().time().maximumDeltaTime = 100;
    std::string err;
    Object* o = h.LoadLayout(R"({"name": "Hero", "components": [
        {"type": "Animator", "controller": "Test"}, {"type": "AnimProbe"}]})",
                             &err);
    // A fatal ASSERT cannot be used in a constructor, so a failed load leaves both pointers null
    // and each test using a rig asserts on animator first.
    EXPECT_NE(o, nullptr) << err;
    animator = o ? o->GetComponent<Animator>() : nullptr;
    probe = o ? o->GetComponent<AnimProbe>() : nullptr;
  }
  // Needs a loaded animator. During a cross-fade this is still the state being left.
  std::string State() const { return animator->GetCurrentState().name; }
  AnimAssets assets;
  Harness h;
  Animator* animator = nullptr;
  AnimProbe* probe = nullptr;
};

// Steps are 0.125 s because binary fractions add up exactly, so a state reaches its exit time on
// the expected frame and not one later through rounding.
TEST(Animator, TransitionsFollowConditionsAndExitTimes) {
  Rig r(R"({
    "parameters": [{"name": "WallSlide", "type": "bool"}, {"name": "Jump", "type": "trigger"},
                   {"name": "Speed", "type": "float"}, {"name": "Lives", "type": "int", "default": 3}],
    "defaultState": "Idle",
    "states": [{"name": "Idle", "length": 1, "loop": true}, {"name": "Run", "length": 0.5, "loop": true},
               {"name": "Jump", "length": 0.5}, {"name": "Slide", "length": 1, "loop": true},
               {"name": "Dead", "length": 1}],
    "transitions": [
      {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 0.5}]},
      {"from": "Run", "to": "Idle", "hasExitTime": true, "exitTime": 0.5,
       "conditions": [{"parameter": "Speed", "mode": "less", "threshold": 0.5}]},
      {"from": "Idle", "to": "Jump", "conditions": [{"parameter": "Jump", "mode": "if"}]},
      {"from": "Jump", "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0.25},
      {"from": "Idle", "to": "Slide", "conditions": [{"parameter": "WallSlide", "mode": "if"}]},
      {"from": "Slide", "to": "Idle", "conditions": [{"parameter": "WallSlide", "mode": "ifNot"}]},
      {"from": "any", "to": "Dead", "canTransitionToSelf": false,
       "conditions": [{"parameter": "Lives", "mode": "less", "threshold": 1}]}]})");
  ASSERT_NE(r.animator, nullptr);
  auto& h = r.h;
  EXPECT_EQ(r.State(), "Idle");
  r.animator->SetFloat("Speed", 1);
  // The frame that takes a transition leaves the new state at time 0; Run begins to advance with
  // the next step.
  h.Step(0.125);
  EXPECT_EQ(r.State(), "Run");

  // Run leaves only when its exit time comes round, and only while Speed is low.
  r.animator->SetFloat("Speed", 0);
  h.Step(0.125);
  EXPECT_EQ(r.State(), "Run");
  // One step into Run: 0.125 s of a 0.5 s length is 0.25. The condition already holds, but the
  // exit time of 0.5 is not reached until the next step.
  EXPECT_FLOAT_EQ(r.animator->GetCurrentState().normalizedTime, 0.25f);
  h.Step(0.125);
  EXPECT_EQ(r.State(), "Idle");

  // Jump plays once, then cross-fades back to Idle over 0.25 s.
  r.animator->SetTrigger("Jump");
  h.Step(0.125);
  EXPECT_EQ(r.State(), "Jump");
  // Four steps make 0.5 s, the full length of Jump, so the exit time of 1 is reached and the fade
  // begins. Two more steps make up its 0.25 s.
  h.Frames(4, 0.125);
  EXPECT_EQ(r.State(), "Jump");
  EXPECT_TRUE(r.animator->IsInTransition());
  h.Frames(2, 0.125);
  EXPECT_EQ(r.State(), "Idle");
  EXPECT_FALSE(r.animator->IsInTransition());

  // Unlike a trigger, a bool keeps its value after the transition, so Slide holds until the test
  // clears it.
  r.animator->SetBool("WallSlide", true);
  h.Step(0.125);
  EXPECT_EQ(r.State(), "Slide");
  r.animator->SetBool("WallSlide", false);
  h.Step(0.125);
  EXPECT_EQ(r.State(), "Idle");

  // From any state, but not again into itself.
  r.animator->SetInteger("Lives", 0);
  h.Step(0.125);
  EXPECT_EQ(r.State(), "Dead");
  // Lives stays at 0, so the condition holds on all twelve frames. Entering Dead again would
  // restart it, and the time would not reach 1.5 s over a length of 1.
  h.Frames(12, 0.125);
  EXPECT_EQ(r.State(), "Dead");
  EXPECT_FLOAT_EQ(r.animator->GetCurrentState().normalizedTime, 1.5f);  // grows past 1

  // Deactivating the object starts it over: default state, default parameters.
  r.animator->object().SetActive(false);
  // No step follows: the reset must be visible as soon as the object is active again.
  r.animator->object().SetActive(true);
  EXPECT_EQ(r.State(), "Idle");
  EXPECT_EQ(r.animator->GetInteger("Lives"), 3);
}

TEST(Animator, TriggersAreUsedOnceAndWaitUntilUsed) {
  Rig r(R"({"parameters": [{"name": "tapp", "type": "trigger"}],
    "states": [{"name": "A", "length": 1, "loop": true}, {"name": "B", "length": 1, "loop": true},
               {"name": "C", "length": 1, "loop": true}],
    "transitions": [{"from": "A", "to": "B", "conditions": [{"parameter": "tapp", "mode": "if"}]},
                    {"from": "B", "to": "C", "conditions": [{"parameter": "tapp", "mode": "if"}]}]})");
  ASSERT_NE(r.animator, nullptr);
  auto& h = r.h;
  r.animator->SetTrigger("tapp");
  r.animator->SetTrigger("tapp");  // a trigger is set or not: twice is once
  h.Step(0.1);
  EXPECT_EQ(r.State(), "B");
  // B also has a transition on this trigger, so a leftover second setting would carry the animator
  // on to C.
  h.Frames(3, 0.1);
  EXPECT_EQ(r.State(), "B");

  // Set where nothing reads it, the trigger waits for the next state that does.
  r.animator->Play("C");
  r.animator->SetTrigger("tapp");
  h.Frames(3, 0.1);
  r.animator->Play("A");
  h.Step(0.1);
  EXPECT_EQ(r.State(), "B");
  r.animator->SetTrigger("tapp");
  r.animator->ResetTrigger("tapp");
  h.Step(0.1);
  EXPECT_EQ(r.State(), "B");

  // Misuse is a warning, not a change.
  r.animator->SetBool("tapp", true);
  // "Tap" is deliberately not the declared "tapp": an unknown name and a wrong type each give
  // their own warning.
  r.animator->SetTrigger("Tap");
  h.Step(0.1);
  EXPECT_EQ(r.State(), "B");
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "\"tapp\" is a trigger parameter, not a bool"));
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "no parameter \"Tap\""));
}

TEST(Animator, PlayAtNormalizedTimeShowsThatFrameAndCurves) {
  Rig r(R"({"states": [
    {"name": "Idle", "length": 1, "frames": [{"time": 0, "sprite": "idle"}]},
    {"name": "MultiplyAnim", "length": 2, "loop": true,
     "frames": [{"time": 0, "sprite": "w0"}, {"time": 0.5, "sprite": "w1"},
                {"time": 1, "sprite": "w2"}, {"time": 1.5, "sprite": "w3"}],
     "curves": [{"property": "rotation", "keys": [[0, 0], [2, 360]]},
                {"property": "alpha", "keys": [[0, 1], [1, 0], [2, 1]]}]}]})");
  ASSERT_NE(r.animator, nullptr);
  auto& h = r.h;
  std::vector<std::string> shown;
  // Added after the layout has loaded, so the opening "idle" frame is not in the list.
  r.animator->onSpriteFrame.AddListener([&](std::string s) { shown.push_back(s); });
  EXPECT_EQ(r.animator->CurrentSpriteFrame(), "idle");

  // 0.75 of a 2 s length is 1.5 s: sprite w3 starts there, rotation is 360 * 1.5 / 2 = 270, and
  // alpha is halfway from 0 back to 1. The first check runs without a step, so Play must apply all
  // this at once.
  r.animator->Play("MultiplyAnim", 0.75f);
  r.animator->speed = 0;  // the wheel stops on the drawn value
  Object& o = r.animator->object();
  auto check = [&](float normalized, const char* sprite, float degrees, float alpha) {
    auto info = r.animator->GetCurrentState();
    EXPECT_EQ(info.name, "MultiplyAnim");
    EXPECT_FLOAT_EQ(info.length, 2);
    EXPECT_TRUE(info.loop);
    EXPECT_FLOAT_EQ(info.normalizedTime, normalized);
    EXPECT_EQ(r.animator->CurrentSpriteFrame(), sprite);
    EXPECT_NEAR(o.localRotation(), degrees, 1e-3);
    // A missing curve reads as -1, which lies outside the alpha range and fails the check.
    EXPECT_NEAR(r.animator->CurveValue("alpha").value_or(-1), alpha, 1e-4);
  };
  check(0.75f, "w3", 270, 0.5f);
  h.Frames(5, 0.1);
  check(0.75f, "w3", 270, 0.5f);
  r.animator->speed = 1;
  // From 1.5 s to 2 s, exactly one pass. The normalized time reads 1 while the frames and curves
  // wrap to their start.
  h.Step(0.5);
  check(1.0f, "w0", 0, 1);  // looped round
  // The listener hears changes only: the five frozen frames add no further "w3".
  EXPECT_EQ(shown, (std::vector<std::string>{"w3", "w0"}));

  r.animator->Play("Spin");
  EXPECT_EQ(r.State(), "MultiplyAnim");
  EXPECT_TRUE(h.log().Contains(LogLevel::Warning, "no state \"Spin\""));
}

TEST(Animator, EventsFireOncePerPass) {
  Rig r(R"({"states": [
    {"name": "Walk", "length": 1, "loop": true,
     "events": [{"normalizedTime": 0.5, "component": "AnimProbe", "op": "Hit"},
                {"normalizedTime": 0, "component": "AnimProbe", "op": "Say", "arg": "start"}]},
    {"name": "Once", "length": 0.5,
     "events": [{"normalizedTime": 1, "component": "AnimProbe", "op": "Say", "arg": "end"}]}]})");
  ASSERT_NE(r.animator, nullptr);
  auto& h = r.h;
  auto& calls = r.probe->calls;
  // Starts fall at 0, 1, 2 and 3 s and hits at 0.5, 1.5 and 2.5 s. The last start belongs to the
  // frame that lands on 3 s exactly, so the next step must not repeat it.
  h.Advance(3, 0.125);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"start", "hit", "start", "hit", "start", "hit", "start"}));
  calls.clear();
  h.Step(2.5);  // one long frame passes each loop's events in order
  EXPECT_EQ(calls, (std::vector<std::string>{"hit", "start", "hit", "start", "hit"}));

  calls.clear();
  r.animator->Play("Once");
  // 1.25 s over a 0.5 s state that does not loop: the event at its end fires once, although time
  // keeps growing.
  h.Frames(10, 0.125);
  EXPECT_EQ(calls, (std::vector<std::string>{"end"}));

  // An event that changes the state ends the old state's events for that frame.
  calls.clear();
  // Entering at 0.25 skips the "start" event at 0. The 2 s step would pass hit, start, hit and
  // start, but the first hit switches to Once and the other three are dropped.
  r.animator->Play("Walk", 0.25f);
  r.probe->onHit = [&] { r.animator->Play("Once"); };
  h.Step(2);
  EXPECT_EQ(calls, (std::vector<std::string>{"hit"}));
  EXPECT_EQ(r.State(), "Once");
}

TEST(Animator, BadControllersRefuseTheLayout) {
  // Messages are matched as substrings, so only the telling part is listed. States, events,
  // transitions and conditions are numbered from 1 in them.
  struct Case {
    const char* controller;  // as the layout names it
    const char* file;        // the text of anim/Bad.json
    const char* message;
  } cases[] = {
      {"Missing", "{}", "anim/Missing.json: file not found"},
      {"../scenes/Bad", "{}", "bad controller name \"../scenes/Bad\""},
      {"Bad", "{\"states\": [", "anim/Bad.json: not valid JSON"},
      {"Bad", R"({"states": []})", "anim/Bad.json: a controller needs at least one state"},
      {"Bad", R"({"states": [{"name": "A", "length": 1, "lop": true}]})",
       "anim/Bad.json: state 1: unknown key \"lop\""},
      {"Bad", R"({"states": [{"name": "A", "length": 0}]})", "\"length\" must be above 0"},
      {"Bad", R"({"states": [{"name": "A", "length": 1}], "defaultState": "B"})",
       "the default state \"B\" is not a state"},
      {"Bad", R"({"states": [{"name": "A", "length": 1}],
                  "transitions": [{"from": "A", "to": "B", "hasExitTime": true}]})",
       "transition 1: unknown state \"B\""},
      {"Bad",
       R"({"states": [{"name": "A", "length": 1}], "transitions": [{"from": "A", "to": "A"}]})",
       "a transition needs conditions or an exit time"},
      {"Bad",
       R"({"parameters": [{"name": "S", "type": "float"}], "states": [{"name": "A", "length": 1}],
                  "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "S", "mode": "if"}]}]})",
       "mode \"if\" does not fit the number parameter \"S\""},
      {"Bad", R"({"states": [{"name": "A", "length": 1}],
                  "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "T", "mode": "if"}]}]})",
       "condition 1: unknown parameter \"T\""},
      {"Bad", R"({"states": [{"name": "A", "length": 1,
                  "events": [{"normalizedTime": 0.5, "component": "AnimProbe", "op": "Fly"}]}]})",
       "state 1, event 1: \"AnimProbe\" has no operation \"Fly\""},
      {"Bad", R"({"states": [{"name": "A", "length": 1,
                  "events": [{"normalizedTime": 0.5, "component": "AnimProbe", "op": "Say"}]}]})",
       "operation \"Say\" needs an argument"},
      {"Bad", R"({"states": [{"name": "A", "length": 1,
                  "events": [{"normalizedTime": 0.5, "component": "Nobody", "op": "Hit"}]}]})",
       "unknown component type \"Nobody\""},
  };
  for (const auto& c : cases) {
    // The file is Bad.json in every case; the "Missing" case fails because its layout asks for
    // another name.
    AnimAssets assets(std::map<std::string, std::string>{{"Bad", c.file}});
    Harness h(assets.dir());
    std::string layout =
        std::string(R"({"name": "Hero", "components": [{"type": "Animator", "controller": ")") +
        c.controller + "\"}]}";
    std::string err;
    EXPECT_EQ(h.LoadLayout(layout, &err), nullptr) << c.message;
    EXPECT_NE(err.find(c.message), std::string::npos) << "got: " << err;
    // The error must also point to the layout field that named the controller, not just to the
    // fault inside the file.
    EXPECT_NE(err.find("field \"controller\""), std::string::npos) << err;
  }
  // Here the layout has no "controller" key at all, so no assets folder of its own is needed.
  Harness h;
  std::string err;
  EXPECT_EQ(h.LoadLayout(R"({"name": "Hero", "components": [{"type": "Animator"}]})", &err),
            nullptr);
  EXPECT_NE(err.find("an Animator needs a controller"), std::string::npos) << err;
}

TEST(Animator, EveryControllerInAssetsLoads) {
  Harness h;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(KIVO_ASSETS_DIR) / "anim")) {
    if (entry.path().extension() != ".json") continue;
    std::string err;
    // A controller's name is its file name without the extension. EXPECT lets the loop go on, so
    // one run reports every controller that fails.
    EXPECT_NE(anim::LoadController(h.world(), entry.path().stem().string(), err), nullptr) << err;
  }
}

}  // namespace kivo::test
