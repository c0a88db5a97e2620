/*
 * Drives the hero's movement component through taps and physics steps in a shaft with a floor and
 * two walls, and checks jumps, turns, wall slides, wall jumps and death. Load builds the scene and
 * returns the component, whose public fields the tests read and, for speed, overwrite. Tests that
 * need a standing hero set speed to 0 and run 40 frames before they measure. Layer names and the
 * tutorial flag are static, so SetUp sets them ahead of each scene.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/runtime/layers.h"
#include "games/platformer/movement_test.h"
#include "games/platformer/tutorial_manager_zumbo.h"
#include "tests/support/harness.h"

namespace kivo::zumbo {
namespace {

// A floor and two walls 6 units apart; the hero stands on the floor, or starts where a test
// puts it. One 0.02 s physics step per frame.
std::string Scene(float heroX, float heroY, const std::string& extra = "") {
  // The floor's top is at y 0 and the walls' inner faces at x -3 and 3. The capsule is 1.2 high,
  // so a standing hero has its centre near 0.6 and GroundCheck at its feet. WallCheck lies 0.1
  // beyond the capsule's side. The text in extra goes between two roots, so it must end with a
  // comma.
  return R"({"roots": [
    {"name": "Floor", "layer": "Ground", "position": [0, -0.5], "components": [
      {"type": "BoxCollider2D", "size": [40, 1]}]},
    {"name": "WallR", "layer": "Wall", "position": [3.5, 10], "components": [
      {"type": "BoxCollider2D", "size": [1, 40]}]},
    {"name": "WallL", "layer": "Wall", "position": [-3.5, 10], "components": [
      {"type": "BoxCollider2D", "size": [1, 40]}]},)" +
         extra + R"(
    {"name": "Hero", "tag": "Player", "layer": "Player", "position": [)" +
         std::to_string(heroX) + ", " + std::to_string(heroY) + R"(], "components": [
      {"type": "Rigidbody2D", "mass": 2, "constraints": "FreezeRotation"},
      {"type": "CapsuleCollider2D", "size": [0.6, 1.2], "friction": 0},
      {"type": "MovementTest", "groundCheck": "@Hero/GroundCheck", "groundLayer": ["Ground"],
       "wallCheck": "@Hero/WallCheck", "wallLayer": ["Wall"]}],
     "children": [{"name": "GroundCheck", "position": [0, -0.6]},
                  {"name": "WallCheck", "position": [0.4, 0]}]}
  ]})";
}

class HeroTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Layers::Reset();
    Layers::SetName(8, "Ground");
    Layers::SetName(9, "Wall");
    Layers::SetName(10, "Player");
    TutorialManagerZumbo::isTutorial = false;
  }
  void TearDown() override { Layers::Reset(); }

  MovementTest& Load(float x, float y, const std::string& extra = "") {
    std::string error;
    EXPECT_NE(h.LoadLayout(Scene(x, y, extra), &error), nullptr) << error;
    return *h.Find("Hero")->GetComponent<MovementTest>();
  }
  // A frame as long as the fixed step runs one physics step, which lets tests count steps in
  // frames.
  void Frame() { h.Step(h.world().time().fixedDeltaTime); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // A touch that begins in the next frame and ends in the one after.
  void Tap() {
    h.world().input().PointerDown(0, {700, 1200});
    Frame();
    // No frame runs after the release, so callers see the state right after the press. When two
    // taps follow directly, this release and the next press fall in the same frame.
    h.world().input().PointerUp(0, {700, 1200});
  }
  Rigidbody2D& Body() { return *h.Find("Hero")->GetComponent<Rigidbody2D>(); }
  float Gravity() { return -PhysicsWorld::Of(h.world()).gravity().y; }

  test::Harness h;
};

TEST_F(HeroTest, AJumpRisesBySteppedGravityToItsApex) {
  MovementTest& hero = Load(0, 0.1f);
  hero.speed = 0;
  // A start at y 0.1 puts the feet at -0.5, inside the floor, so the height is not steady until
  // physics has resolved the overlap.
  Frames(40);  // settle on the floor
  const float start = h.Find("Hero")->Position().y;
  Tap();
  EXPECT_EQ(hero.jumpCount, 1);
  float apex = start;
  for (int i = 0; i < 100; ++i) {
    Frame();
    apex = std::max(apex, h.Find("Hero")->Position().y);
  }
  // Each step adds g h to the fall speed, then moves by the speed times h.
  const double v0 = hero.jumpForce, g = Gravity(), dt = h.world().time().fixedDeltaTime;
  double expected = 0;
  // The sum starts at k = 1 because gravity acts before the first move. With v0 = 1, g = 10 and dt
  // = 0.02 the speeds are 0.8, 0.6, 0.4 and 0.2, giving 0.04, while the smooth formula v0 * v0 /
  // (2 g) gives 0.05.
  for (int k = 1; v0 - k * g * dt > 0; ++k) expected += (v0 - k * g * dt) * dt;
  EXPECT_NEAR(apex - start, expected, 1e-3);
}

TEST_F(HeroTest, TwoJumpsBetweenGroundContactsAndNoThird) {
  MovementTest& hero = Load(0, 0.1f);
  hero.speed = 0;
  Frames(40);
  Tap();
  Frames(10);
  Tap();
  EXPECT_EQ(hero.jumpCount, 2);
  EXPECT_TRUE(hero.hasPerformedDoubleJump);
  // The second jump replaces the vertical speed instead of adding to what is left of the first.
  EXPECT_FLOAT_EQ(Body().velocity().y, hero.jumpForce);
  Frames(5);
  const float before = Body().velocity().y;
  Tap();
  EXPECT_EQ(hero.jumpCount, 2);
  EXPECT_LT(Body().velocity().y, before) << "a third tap gave another jump";
  // Back on the ground both jumps return.
  Frames(150);
  Tap();
  EXPECT_EQ(hero.jumpCount, 1);
}

TEST_F(HeroTest, WalkingOffALedgeKeepsBothAirJumps) {
  // Far above the floor and away from walls: never grounded, the air jumps come from the
  // contact it had, so give it one and take it away.
  MovementTest& hero = Load(0, 0.1f);
  hero.speed = 0;
  Frames(40);
  // At y 20 the feet are far from the floor, and x 0 keeps both walls out of reach. The frame that
  // follows lets the hero notice that the ground is gone before the tap.
  h.Find("Hero")->SetPosition({0, 20});
  Frame();
  Tap();
  EXPECT_EQ(hero.jumpCount, 1);
  Tap();
  EXPECT_EQ(hero.jumpCount, 2);
  EXPECT_TRUE(hero.hasPerformedDoubleJump);
}

TEST_F(HeroTest, ATouchThatBeginsOverAControlDoesNotJump) {
  MovementTest& hero = Load(0, 0.1f);
  hero.speed = 0;
  Frames(40);
  h.world().input().isPointerOverUi = [](Vec2) { return true; };
  Tap();
  EXPECT_EQ(hero.jumpCount, 0);
  EXPECT_LT(Body().velocity().y, 0.5f);
}

TEST_F(HeroTest, RunningIntoAWallOnTheGroundTurnsAndTheSpriteFollows) {
  MovementTest& hero = Load(0, 0.1f);
  int turnedAt = -1, flippedAt = -1;
  for (int i = 0; i < 200 && flippedAt < 0; ++i) {
    Frame();
    if (turnedAt < 0 && hero.direction < 0) turnedAt = i;
    if (h.Find("Hero")->localScale().x < 0) flippedAt = i;
  }
  ASSERT_GE(turnedAt, 0) << "the hero never turned";
  // The direction changes first and the mirrored scale follows one frame later.
  EXPECT_EQ(flippedAt, turnedAt + 1);
  EXPECT_FALSE(hero.isFacingRight);
  Frames(5);
  EXPECT_FLOAT_EQ(Body().velocity().x, -hero.speed);
}

TEST_F(HeroTest, SlidingDownAWallFallsNoFasterThanThree) {
  // From x 2.6 WallCheck is exactly at the right wall's face, and the hero starts high enough for
  // a long slide. At 3 a second, 120 frames cost 7.2 units, so the floor stays well below.
  MovementTest& hero = Load(2.6f, 12);
  int sliding = 0;
  for (int i = 0; i < 120; ++i) {
    Frame();
    if (!hero.isWallSliding) continue;
    ++sliding;
    EXPECT_GE(Body().velocity().y, -3.0f) << "frame " << i;
  }
  EXPECT_GT(sliding, 50);
  // Ending at exactly -3 shows that the slide reaches its limit rather than staying slower.
  EXPECT_FLOAT_EQ(Body().velocity().y, -3.0f);
}

TEST_F(HeroTest, AWallJumpLeapsAwayAndHoldsItsLaunchForTenSteps) {
  MovementTest& hero = Load(2.6f, 12);
  Frames(40);
  ASSERT_TRUE(hero.isWallSliding);
  Tap();
  EXPECT_FLOAT_EQ(Body().velocity().x, -8);
  EXPECT_FLOAT_EQ(Body().velocity().y, 16);
  EXPECT_EQ(hero.direction, -1);
  EXPECT_FALSE(hero.isFacingRight);
  int held = 0;
  for (int i = 0; i < 20; ++i) {
    Frame();
    // An exact comparison works because the launch speed is assigned, not computed. The count
    // needs hero.speed to differ from 8, or running after the hold would count too.
    if (Body().velocity().x == -8) ++held;
  }
  EXPECT_EQ(held, 10);
  EXPECT_FLOAT_EQ(Body().velocity().x, -hero.speed);
}

TEST_F(HeroTest, TurningBesideATriggerAndAnEnemyDeliversNoExit) {
  // The hero stands inside the zone, while the enemy's box begins at x 0.45, clear of the
  // capsule's side at 0.3. Mirroring the hero must therefore not produce a contact event that
  // kills it.
  MovementTest& hero = Load(0, 0.1f, R"(
    {"name": "Zone", "position": [0, 0.6], "components": [
      {"type": "BoxCollider2D", "size": [2, 2], "isTrigger": true}]},
    {"name": "Enemy", "tag": "Enemy", "position": [0.75, 0.6], "components": [
      {"type": "BoxCollider2D", "size": [0.6, 0.6]}]},)");
  hero.speed = 0;
  Frames(40);
  hero.SetDirection(-1);
  Frames(3);
  EXPECT_FALSE(hero.isFacingRight);
  EXPECT_FALSE(hero.dying()) << "the flip delivered an exit from the enemy";
}

TEST_F(HeroTest, TwoDeadlyContactsInOneStepStartOneDeath) {
  // Both triggers fill the same box from x 0.25, which overlaps the capsule's side at 0.3, so
  // their contacts begin in the same step.
  MovementTest& hero = Load(0, 0.1f, R"(
    {"name": "Spikes", "tag": "Dead", "position": [0.5, 0.6], "components": [
      {"type": "BoxCollider2D", "size": [0.5, 0.5], "isTrigger": true}]},
    {"name": "Cat", "tag": "Enemy", "position": [0.5, 0.6], "components": [
      {"type": "BoxCollider2D", "size": [0.5, 0.5], "isTrigger": true}]},)");
  Frames(30);
  EXPECT_TRUE(hero.dying());
  EXPECT_FALSE(hero.canInteract);
  int deaths = 0;
  // Deaths are counted by log lines that start with "dead cuz", so a change to that message must
  // be made here too.
  for (auto& line : h.log().Lines())
    if (line.text.rfind("dead cuz", 0) == 0) ++deaths;
  EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace kivo::zumbo
