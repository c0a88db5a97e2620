/*
 * Checks the easing curves as plain functions, then drives tweens, sequences and shakes in a world
 * of their own with hand-picked frame lengths. A test starts tweens through the shortcuts, chains
 * their options before the first step, then calls Step or Frames and compares transforms, callback
 * counts and handle state. The world's Tweener keeps the running tweens, so a returned handle can
 * be dropped unless the test needs to control that tween later. Callbacks capture locals by
 * reference, so those locals must live until the last step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/anim/tween_shortcuts.h"
#include "tests/support/harness.h"

namespace kivo::test {

using anim::Ease;

// Frames here are long on purpose; the runtime's cap on a frame's time would cut them.
class TweenHarness : public Harness {
 public:
  // 100 s is far above the longest frame used below, the 3 s step in the sequence test, so each
  // Step reaches the tweens whole.
  TweenHarness() { world().time().maximumDeltaTime = 100; }
};

// The expected values follow from the usual formulas. InBack at 0.5 is 2.70158 x 0.125 - 1.70158 x
// 0.25 = -0.0876975, which shows the dip below 0, and InExpo is 2^(10 x 0.5 - 10) = 0.03125. An In
// curve mirrors its Out curve: InBounce(0.5) = 1 - 0.765625.
TEST(Ease, CurvesHitTheirKnownValues) {
  struct Case {
    Ease ease;
    float t, expected;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.5f, 0.5f},
      {Ease::InQuart, 0.5f, 0.0625f},
      {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InSine, 0.5f, 1 - std::cos(3.14159265f / 4)},
      {Ease::OutSine, 0.5f, std::sin(3.14159265f / 4)},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutExpo, 0.5f, 0.96875f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::InOutBounce, 0.5f, 0.5f},
      {Ease::OutElastic, 0.5f, 1.015625f},
  };
  // A failure prints the ease as its number in the enum, the same number the loop below prints.
  for (const auto& c : cases)
    EXPECT_NEAR(anim::Evaluate(c.ease, c.t), c.expected, 1e-4) << static_cast<int>(c.ease);
  // Every curve starts at 0 and ends at 1 exactly.
  for (int e = 0; e <= static_cast<int>(Ease::InOutBounce); ++e) {
    // Exact equality matters here: the bare InExpo formula gives 2^-10, about 0.001, at 0, and a
    // tween would then start with a small jump. The loop relies on InOutBounce being the last
    // enumerator; a curve declared after it would not be reached.
    EXPECT_EQ(anim::Evaluate(static_cast<Ease>(e), 0), 0.0f) << e;
    EXPECT_EQ(anim::Evaluate(static_cast<Ease>(e), 1), 1.0f) << e;
  }
}

// With the 0.5 s delay, the first two frames leave x at 0. The third ends 0.25 s into the move, so
// InQuad gives 0.0625 x 10 = 0.625. The undelayed cases have a fifth frame past their end, to show
// that x stays at 10.
TEST(Tween, ValuesAtChosenTimesFollowTheEaseAndDelay) {
  struct Case {
    Ease ease;
    float delay;
    std::vector<float> expected;  // x after each 0.25 s frame
  } cases[] = {
      {Ease::Linear, 0, {2.5f, 5, 7.5f, 10, 10}},
      {Ease::OutQuad, 0, {4.375f, 7.5f, 9.375f, 10, 10}},
      {Ease::InQuad, 0.5f, {0, 0, 0.625f, 2.5f, 5.625f}},
  };
  for (const auto& c : cases) {
    TweenHarness h;
    Object* o = h.world().CreateObject("Card");
    int completed = 0;
    anim::LocalMoveX(o, 10, 1).SetEase(c.ease).SetDelay(c.delay).OnComplete([&] { ++completed; });
    for (size_t i = 0; i < c.expected.size(); ++i) {
      h.Step(0.25);
      EXPECT_NEAR(o->localPosition().x, c.expected[i], 1e-4) << "frame " << i;
    }
    // The five frames cover 1.25 s. The undelayed tweens ended at 1 s, while the delayed one runs
    // until 1.5 s and must not have reported yet.
    EXPECT_EQ(completed, c.delay > 0 ? 0 : 1);
    // Four more frames reach 2.25 s, past the end of each case; a count still at 1 shows that
    // completion is not reported again on later frames.
    h.Frames(4, 0.25);
    EXPECT_EQ(o->localPosition().x, 10.0f);
    EXPECT_EQ(completed, 1);
  }
}

// Each shortcut runs for 1 s with a linear ease, so the first check sees the halfway value and the
// second the exact target. The child starts at world (100, 0) because of its parent, which puts
// its halfway point at x = 125 in the world and 25 locally.
TEST(Tween, ShortcutsMoveRotateScaleAndFade) {
  TweenHarness h;
  Object* parent = h.world().CreateObject("Parent");
  parent->SetLocalPosition({100, 0});
  Object* o = h.world().CreateObject("Child", parent);
  Color color{1, 0.5f, 0.25f, 1};
  float groupAlpha = 1;
  anim::Move(o, {150, 20}, 1).SetEase(Ease::Linear);
  // 200 degrees is chosen because the short way round would be -160, which would give -80 instead
  // of 100 at half time.
  anim::Rotate(o, 200, 1).SetEase(Ease::Linear);
  anim::Scale(o, 3, 1).SetEase(Ease::Linear);
  // Fade works through a getter and a setter, so it can drive a plain local; the object passed
  // first is its target.
  anim::Fade(
      o, [&] { return color; }, [&](Color c) { color = c; }, 0, 1)
      .SetEase(Ease::Linear);
  // This form takes the world instead of an object, for values that belong to no object.
  anim::Fade(
      h.world(), [&] { return groupAlpha; }, [&](float a) { groupAlpha = a; }, 0.5f, 1)
      .SetEase(Ease::Linear);
  h.Step(0.5);
  EXPECT_NEAR(o->Position().x, 125, 1e-3);
  EXPECT_NEAR(o->localPosition().x, 25, 1e-3);  // a world move, seen from the parent
  EXPECT_NEAR(o->localRotation(), 100, 1e-3);   // the plain angle, not the short way round
  EXPECT_NEAR(o->localScale().x, 2, 1e-3);
  EXPECT_NEAR(color.a, 0.5f, 1e-4);
  EXPECT_EQ(color.g, 0.5f);  // only the alpha moves
  EXPECT_NEAR(groupAlpha, 0.75f, 1e-4);
  h.Step(0.5);
  EXPECT_EQ(o->Position(), (Vec2{150, 20}));
  EXPECT_EQ(o->localRotation(), 200.0f);
  EXPECT_EQ(o->localScale(), (Vec2{3, 3}));
  EXPECT_EQ(color.a, 0.0f);
}

// Three loops of 1 s are sampled every 0.5 s. Yoyo runs its second loop backwards, from 10 to 0,
// and its third forwards again, so with an odd count both types end at 10. The seventh frame lies
// past the end and must change nothing.
TEST(Tween, LoopsRestartAndYoyo) {
  struct Case {
    anim::LoopType type;
    std::vector<float> expected;  // after each 0.5 s frame
  } cases[] = {
      {anim::LoopType::Restart, {5, 0, 5, 0, 5, 10, 10}},
      {anim::LoopType::Yoyo, {5, 10, 5, 0, 5, 10, 10}},
  };
  for (const auto& c : cases) {
    TweenHarness h;
    Object* o = h.world().CreateObject("A");
    int steps = 0, completes = 0;
    anim::LocalMoveX(o, 10, 1)
        .SetEase(Ease::Linear)
        .SetLoops(3, c.type)
        .OnStepComplete([&] { ++steps; })
        .OnComplete([&] { ++completes; });
    for (size_t i = 0; i < c.expected.size(); ++i) {
      h.Step(0.5);
      // At a loop's end a restart shows the next loop's start.
      EXPECT_NEAR(o->localPosition().x, c.expected[i], 1e-4) << "frame " << i;
    }
    // The last loop counts as a step too, so three loops give three step callbacks beside the
    // single completion.
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(completes, 1);
  }
}

TEST(Tween, HandleControlsPauseCompleteAndKill) {
  TweenHarness h;
  Object* o = h.world().CreateObject("A");
  int completes = 0, kills = 0;
  auto t = anim::LocalMoveX(o, 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  h.Step(0.25);
  t.Pause();
  // The paused half second must not count: x stays at 2.5, and the next 0.25 s after Play brings
  // it to 5 rather than to the end.
  h.Step(0.5);
  EXPECT_NEAR(o->localPosition().x, 2.5f, 1e-4);
  EXPECT_FALSE(t.IsPlaying());
  t.Play();
  h.Step(0.25);
  EXPECT_NEAR(o->localPosition().x, 5, 1e-4);
  // Complete acts at once: the end value and the callback are checked without a step in between.
  t.Complete();
  EXPECT_EQ(o->localPosition().x, 10.0f);
  EXPECT_EQ(completes, 1);
  h.Step(0.25);
  EXPECT_FALSE(t.IsActive());
  t.Complete();  // a finished tween's handle does nothing
  EXPECT_EQ(completes, 1);

  // Endless loops complete at the end of the loop they are in.
  auto endless =
      anim::LocalMoveY(o, 4, 1).SetEase(Ease::Linear).SetLoops(-1).OnKill([&] { ++kills; });
  // Five frames of 0.5 s stop in the middle of the third loop, so Complete has half a loop left to
  // jump over.
  h.Frames(5, 0.5);
  endless.Complete();
  EXPECT_EQ(o->localPosition().y, 4.0f);
  // OnKill also fires for a tween that ended by completing; its count is read after one more
  // frame.
  h.Step(0.25);
  EXPECT_EQ(kills, 1);

  // Without SetEase the curve is OutQuad: from 4 towards -4, y is 4 - 8 x 0.4375 = 0.5 after 0.25
  // s. Kill leaves it there, so y stays above 0 and completes keeps the 1 from the first tween.
  auto killed = anim::LocalMoveY(o, -4, 1).OnComplete([&] { ++completes; });
  h.Step(0.25);
  killed.Kill();
  h.Frames(8, 0.25);
  EXPECT_EQ(completes, 1);
  EXPECT_GT(o->localPosition().y, 0);
  EXPECT_EQ(anim::Tweener::Of(h.world()).ActiveCount(), 0);
}

TEST(Tween, TheLaterOfTwoTweensOnOneValueGoverns) {
  TweenHarness h;
  Object* menu = h.world().CreateObject("Menu");
  menu->SetLocalPosition({500, 0});
  anim::LocalMoveX(menu, -10000, 0.5f);
  anim::LocalMoveX(menu, 0, 0.5f).SetEase(Ease::Linear);
  h.Step(0.25);
  // Each reads its start on its first step: the second starts where the first put it
  // (500 - 10500 x OutQuad(0.5)) and its value is the one that stays.
  EXPECT_NEAR(menu->localPosition().x, -7375.0f / 2, 1e-2);
  // Both tweens end in this frame, one at -10000 and the other at 0. The later one still has the
  // last word, so the order in which the two are started is part of the test.
  h.Step(0.25);
  EXPECT_EQ(menu->localPosition().x, 0.0f);
}

TEST(Tween, UnscaledTweensRunWhileTimeScaleIsZero) {
  TweenHarness h;
  Object* o = h.world().CreateObject("A");
  h.world().time().timeScale = 0;
  auto scaled = anim::LocalMoveX(o, 10, 1).SetEase(Ease::Linear);
  // SetUpdate(true) puts this tween on unscaled time, so it finishes its second while the scaled
  // one has not moved.
  auto real = anim::LocalMoveY(o, 10, 1).SetEase(Ease::Linear).SetUpdate(true);
  h.Step(0.5);
  EXPECT_EQ(o->localPosition().x, 0.0f);
  EXPECT_NEAR(o->localPosition().y, 5, 1e-4);
  h.Step(0.5);
  EXPECT_FALSE(real.IsActive());
  EXPECT_TRUE(scaled.IsActive());
  // The scaled tween lost nothing while time stood still: half a second from here brings it to 5,
  // halfway, as if it had just started.
  h.world().time().timeScale = 1;
  h.Step(0.5);
  EXPECT_NEAR(o->localPosition().x, 5, 1e-4);
}

// The items fall at these times: begin at 0, the first move from 0 to 1 with the scale joined from
// 0 to 0.5, the interval up to 1.5, waited at 1.5, the second move from 1.5 to 2.5. The inserted
// callback sits at 0.25 without lengthening anything, hence a duration of 2.5.
TEST(Tween, SequencePlaysItemsAndCallbacksInTimeOrder) {
  TweenHarness h;
  Object* o = h.world().CreateObject("PopUp");
  std::vector<std::string> log;
  // Builds a callback that logs its label with the world's time. The inner lambda copies the label
  // pointer, since it runs long after this call has returned and its parameter is gone.
  auto at = [&](const char* what) {
    return [&log, &h, what] {
      log.push_back(std::string(what) + "@" + std::to_string(h.world().time().time));
    };
  };
  auto seq = anim::NewSequence(h.world());
  seq.AppendCallback(at("begin"))
      .Append(anim::LocalMoveX(o, 10, 1).SetEase(Ease::Linear).OnComplete(at("moved")))
      .Join(anim::Scale(o, 2, 0.5f).SetEase(Ease::Linear))
      .AppendInterval(0.5f)
      .AppendCallback(at("waited"))
      // Starts from where the first move ended, not from where it was when appended.
      .Append(anim::LocalMoveX(o, 20, 1).SetEase(Ease::Linear))
      .InsertCallback(0.25f, at("quarter"));
  seq.OnComplete(at("done"));
  EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);

  // This frame crosses both 0 and 0.25, so begin and quarter run in that order. Both are stamped
  // 0.5, because the clock shows the end of the frame and not the item's own time.
  h.Step(0.5);
  EXPECT_NEAR(o->localPosition().x, 5, 1e-4);
  EXPECT_NEAR(o->localScale().x, 2, 1e-4);
  h.Step(1.0);  // the move ends, the interval runs
  EXPECT_EQ(o->localPosition().x, 10.0f);
  h.Step(0.5);
  EXPECT_NEAR(o->localPosition().x, 15, 1e-4);
  h.Step(0.5);
  EXPECT_EQ(o->localPosition().x, 20.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"begin@0.500000", "quarter@0.500000", "moved@1.500000",
                                           "waited@1.500000", "done@2.500000"}));

  // One long frame crosses everything in order, and a yoyo loop plays it back.
  TweenHarness h2;
  Object* p = h2.world().CreateObject("P");
  std::vector<std::string> order;
  auto s2 = anim::NewSequence(h2.world());
  s2.Append(anim::LocalMoveX(p, 1, 1).OnComplete([&] { order.push_back("a"); }))
      .AppendCallback([&] { order.push_back("cb"); })
      .Append(anim::LocalMoveX(p, 2, 1).OnComplete([&] { order.push_back("b"); }))
      .SetLoops(2, anim::LoopType::Yoyo);
  // The sequence lasts 2 s, so 3 s means one pass forward and half of the pass back. On the way
  // back the plain callback runs again, but the second move does not report completion again,
  // which gives a, cb, b, cb. The playhead then stands at 1 s, where x is 1.
  h2.Step(3);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "cb", "b", "cb"}));
  EXPECT_EQ(p->localPosition().x, 1.0f);
  // The last second plays the first move backwards to its start, and the sequence ends there.
  h2.Step(1);
  EXPECT_EQ(p->localPosition().x, 0.0f);
  EXPECT_FALSE(s2.IsActive());
}

TEST(Tween, KillByTargetStopsOnlyThatTargetsTweens) {
  TweenHarness h;
  Object* a = h.world().CreateObject("A");
  Object* b = h.world().CreateObject("B");
  int completes = 0;
  anim::LocalMoveX(a, 10, 1).OnComplete([&] { ++completes; });
  anim::Scale(a, 2, 1).OnComplete([&] { ++completes; });
  anim::LocalMoveX(b, 10, 1).SetEase(Ease::Linear);
  auto seq = anim::NewSequence(h.world());
  seq.Append(anim::LocalMoveY(a, 5, 1)).Join(anim::LocalMoveY(b, 5, 1).SetEase(Ease::Linear));
  h.Step(0.5);
  float ay = a->localPosition().y;
  // The call returns how many tweens it stopped. A tween nested in a sequence is found by its own
  // target, and the sequence itself survives.
  EXPECT_EQ(anim::Kill(*a), 3);  // two tweens and one inside the sequence
  h.Step(0.25);
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(a->localPosition().y, ay);
  EXPECT_NEAR(b->localPosition().x, 7.5f, 1e-4);
  EXPECT_NEAR(b->localPosition().y, 3.75f, 1e-4);  // the sequence goes on for b

  anim::LocalMoveX(a, -10, 1).OnComplete([&] { ++completes; });
  // With complete set, the tween jumps to its end value and reports, even though it has not had a
  // single step. The count of 1 also shows that the three killed earlier are no longer found.
  EXPECT_EQ(anim::Kill(*a, /*complete=*/true), 1);
  EXPECT_EQ(a->localPosition().x, -10.0f);
  EXPECT_EQ(completes, 1);
}

TEST(Tween, DestroyedTargetStopsSilently) {
  TweenHarness h;
  Object* a = h.world().CreateObject("A");
  Object* b = h.world().CreateObject("B");
  int callbacks = 0;
  auto count = [&] { ++callbacks; };
  // Both callbacks share one counter, so the final 0 proves that neither completion nor kill is
  // reported for a destroyed target.
  auto t = anim::LocalMoveX(a, 10, 1).OnComplete(count).OnKill(count);
  anim::ShakePosition(a, 1, 3);
  auto seq = anim::NewSequence(h.world());
  seq.Append(anim::LocalMoveY(a, 5, 1).OnComplete(count))
      .Append(anim::LocalMoveY(b, 5, 1).SetEase(Ease::Linear));
  h.Step(0.25);
  h.world().Destroy(a);
  h.Step(0.25);  // a goes at the end of this frame
  // The run now totals 2.5 s, enough for the sequence's two 1 s parts even if the dead one keeps
  // its place.
  h.Frames(8, 0.25);
  EXPECT_EQ(callbacks, 0);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(h.world().Find("A"), nullptr);
  // The sequence skips the dead part and goes on with b.
  EXPECT_EQ(b->localPosition().y, 5.0f);
  EXPECT_EQ(anim::Tweener::Of(h.world()).ActiveCount(), 0);
}

// Tracks the largest distance from the start for three shakes at once. The lower bounds catch a
// shake that barely moves, the upper ones a shake beyond its strength, with 0.01 of room for
// rounding.
TEST(Tween, ShakesMoveAroundAndReturnToTheStart) {
  TweenHarness h;
  Object* o = h.world().CreateObject("Button");
  o->SetLocalPosition({40, 60});
  o->SetLocalRotation(15);
  Vec2 anchored{3, 4};
  float maxOffset = 0, maxAngle = 0, maxAnchored = 0;
  anim::ShakePosition(o, 0.8f, 20, 20, 180);
  anim::ShakeRotation(o, 1, 90, 10, 360);
  anim::Shake(
      h.world(), [&] { return anchored; }, [&](Vec2 v) { anchored = v; }, 0.8f, 5, 20, 90,
      /*snapping=*/true);
  // 70 frames of 1/60 s make about 1.17 s, past the longest shake of 1 s, so the checks after the
  // loop see the resting state.
  for (int i = 0; i < 70; ++i) {
    h.Step(1.0 / 60);
    maxOffset = std::max(maxOffset, (o->localPosition() - Vec2{40, 60}).Length());
    maxAngle = std::max(maxAngle, std::abs(o->localRotation() - 15));
    maxAnchored = std::max(maxAnchored, (anchored - Vec2{3, 4}).Length());
    EXPECT_EQ(anchored.x, std::round(anchored.x));
  }
  EXPECT_GT(maxOffset, 5);
  EXPECT_LE(maxOffset, 20.01f);
  EXPECT_GT(maxAngle, 20);
  EXPECT_LE(maxAngle, 90.01f);
  EXPECT_GT(maxAnchored, 0);
  // Exact equality is intended: a shake must put back the start value itself, not something close
  // to it, or repeated shakes would make the object drift.
  EXPECT_EQ(o->localPosition(), (Vec2{40, 60}));
  EXPECT_EQ(o->localRotation(), 15.0f);
  EXPECT_EQ(anchored, (Vec2{3, 4}));
}

TEST(Tween, CallbacksMayKillAndStartTweensDuringTheStep) {
  TweenHarness h;
  Object* o = h.world().CreateObject("A");
  auto other = anim::LocalMoveY(o, 10, 1);
  // The callback runs while the Tweener is stepping, and KillAll also covers the tween whose
  // callback this is.
  anim::LocalMoveX(o, 1, 0.25f).OnComplete([&] {
    other.Kill();
    anim::Tweener::Of(h.world()).KillAll();
  });
  h.Step(0.25);
  EXPECT_FALSE(other.IsActive());
  anim::LocalMoveX(o, 2, 0.25f).OnComplete([&] {
    anim::LocalMoveX(o, 3, 0.25f).SetEase(Ease::Linear);
  });
  // The first frame ends the move to 2 and starts the move to 3; the other two leave room for the
  // new tween whether or not it already advances in the frame that made it.
  h.Frames(3, 0.25);
  EXPECT_EQ(o->localPosition().x, 3.0f);

  // Completing from inside a tween's own callbacks ends it there, once.
  int completes = 0;
  // Declared before it is assigned because the OnUpdate callback captures it by reference; it is
  // filled before the first step can call that callback.
  anim::Tween self;
  self =
      anim::LocalMoveY(o, 8, 1).OnUpdate([&] { self.Complete(); }).OnComplete([&] { ++completes; });
  auto seq = anim::NewSequence(h.world());
  seq.Append(anim::LocalMoveX(o, 0, 1))
      .AppendCallback([&] { seq.Complete(); })
      .Append(anim::LocalMoveX(o, 9, 1))
      .OnComplete([&] { ++completes; });
  // The six frames cover 1.5 s, less than the sequence's 2 s, so x can only be 9 because the
  // callback at 1 s completed it. The two completions are one from each tween.
  h.Frames(6, 0.25);
  EXPECT_EQ(completes, 2);
  EXPECT_EQ(o->localPosition(), (Vec2{9, 8}));
  EXPECT_EQ(anim::Tweener::Of(h.world()).ActiveCount(), 0);
}

}  // namespace kivo::test
