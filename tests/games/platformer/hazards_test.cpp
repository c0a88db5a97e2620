/*
 * Builds small scenes from inline JSON, steps them 0.02 s a frame and checks how hazards, pick-ups
 * and moving platforms answer the hero. Nothing steers the hero: a test teleports it with
 * SetPosition, then runs frames so that physics can report the contact. The fixture holds one
 * harness and gtest makes a new fixture for each test, so worlds are not shared. The layer table
 * is global, which is why SetUp loads it before a scene is built and TearDown clears it. Waits are
 * counted in frames, 50 to the second.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/layers.h"
#include "games/platformer/destructable.h"
#include "games/platformer/magnet.h"
#include "games/platformer/one_way_obstacle.h"
#include "games/platformer/player_collision_zumbo.h"
#include "games/platformer/target_attack.h"
#include "tests/support/harness.h"

namespace kivo::zumbo {
namespace {

class HazardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    // A fatal failure here makes gtest skip the test body, so no scene runs without its layers.
    ASSERT_TRUE(Layers::LoadFile(std::string(KIVO_ASSETS_DIR) + "/layers.json", error)) << error;
  }
  void TearDown() override { Layers::Reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) h.Step(0.02);
  }
  // Uses EXPECT because gtest's ASSERT macros need a function that returns void. A layout that
  // does not load is reported with the loader's message, and the caller gets null.
  Object* Load(const std::string& json) {
    std::string error;
    Object* o = h.LoadLayout(json, &error);
    EXPECT_NE(o, nullptr) << error;
    return o;
  }
  test::Harness h;
};

TEST_F(HazardsTest, AFallingObjectDropsWhenTheHeroComesUnderIt) {
  // The zone hangs 3 below the shoe, so it covers x -0.5 to 0.5 and y 4.5 to 9.5. The hero waits
  // at the right height but 5 units to the side, so the later move along x alone brings it in.
  Load(R"({"roots": [
    {"name": "Shoe", "position": [0, 10], "components": [
      {"type": "Rigidbody2D"}, {"type": "BoxCollider2D", "size": [0.5, 0.5]}], "children": [
      {"name": "Zone", "position": [0, -3], "components": [
        {"type": "BoxCollider2D", "isTrigger": true, "size": [1, 5]}, {"type": "FallingObstacle"}]}]},
    {"name": "Hero", "tag": "Player", "position": [5, 7], "components": [
      {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "CircleCollider2D"}]}]})");
  Frames(20);
  EXPECT_FLOAT_EQ(h.Find("Shoe")->Position().y, 10) << "it hangs until the hero comes";
  h.Find("Hero")->SetPosition({0, 7});
  Frames(10);
  EXPECT_LT(h.Find("Shoe")->Position().y, 9.5f);
  EXPECT_LT(h.Find("Shoe")->GetComponent<Rigidbody2D>()->velocity().y, 0);
}

TEST_F(HazardsTest, AShotFliesAlongTheAimOfTheCannonThatFiredIt) {
  // Two cannons: the first one in the scene points elsewhere.
  Load(R"({"roots": [
    {"name": "Other", "rotation": 90, "components": [{"type": "TargetAttack", "projectile": "@prefab:ZumboShot", "SpawnPos": "@Other"}]},
    {"name": "Cannon", "position": [6, 0], "components": [{"type": "TargetAttack", "projectile": "@prefab:ZumboShot", "SpawnPos": "@Cannon"}]},
    {"name": "Hero", "tag": "Player", "position": [6, -5]}]})");
  // Switched off before the first frame, so a "Shot" found later comes from "Cannon". "Other"
  // stays first in the scene, turned by 90 degrees, to expose a shot that takes its aim from the
  // first TargetAttack it finds.
  h.Find("Other")->GetComponent<TargetAttack>()->SetEnabled(false);
  Frames(1);
  // The hero straight below: the cannon turns to -10 degrees and fires straight down.
  Frames(110);
  EXPECT_NEAR(h.Find("Cannon")->Rotation(), -10, 1e-3);
  Object* shot = h.world().FindByName("Shot");
  ASSERT_NE(shot, nullptr);
  Vec2 v = shot->GetComponent<Rigidbody2D>()->velocity();
  EXPECT_NEAR(v.x, 0, 1e-3);
  EXPECT_NEAR(v.y, -madfa3Projectile::launchSpeed, 1e-3);
}

TEST_F(HazardsTest, ASpentMagnetCannotBeTakenAgain) {
  Load(R"({"roots": [
    {"name": "Magnet", "components": [{"type": "CircleCollider2D", "isTrigger": true}, {"type": "Magnet", "magnetDuration": 0.2}]},
    {"name": "Hero", "tag": "Player", "position": [5, 0], "components": [
      {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "CircleCollider2D", "radius": 0.3}]}]})");
  auto& magnet = *h.Find("Magnet")->GetComponent<Magnet>();
  h.Find("Hero")->SetPosition({0, 0});
  Frames(2);
  EXPECT_TRUE(magnet.isMagnetActive);
  // The magnet lasts 0.2 s, which is 10 frames, so 15 more carry it past its end.
  Frames(15);
  EXPECT_FALSE(magnet.isMagnetActive);
  EXPECT_TRUE(magnet.spent());
  // The hero must leave the trigger and come back, since staying inside would not begin a new
  // contact. The frames after each move let physics see the exit and then the entry.
  h.Find("Hero")->SetPosition({5, 0});
  Frames(3);
  h.Find("Hero")->SetPosition(h.Find("Magnet")->Position());
  Frames(3);
  EXPECT_FALSE(magnet.isMagnetActive);
}

// The hero as the movers meet it: a body that only moves where the test puts it.
constexpr const char* kHero = R"(
    {"name": "Hero", "tag": "Player", "position": [20, 0], "components": [
      {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "CircleCollider2D", "radius": 0.3},
      {"type": "PlayerCollisionZumbo"}]})";

TEST_F(HazardsTest, CrossingObjectsRunAndComeBackOrWaitForTheirSwitch) {
  // The JSON ends in a comma because kHero follows as the last root and "]}" closes the list. The
  // scenes below that add kHero are joined in the same way.
  Load(std::string(R"({"roots": [
    {"name": "Chunk", "components": [{"type": "LevelPropertyZumbo", "levelFinish": "@Chunk", "levelName": "c"}], "children": [
      {"name": "Bird", "position": [-3, 5], "components": [
        {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "BoxCollider2D", "isTrigger": true, "size": [0.4, 0.4]}, {"type": "OneWayObstacle"}]},
      {"name": "Back", "tag": "Back", "position": [0, 5], "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [0.2, 1]}]},
      {"name": "SachetSSh_0", "position": [-3, 9], "components": [{"type": "OneWayObstacle"}]},
      {"name": "khotifa_0", "position": [-3, 12], "components": [{"type": "OneWayObstacle"}]},
      {"name": "MoveSachet", "position": [10, 0], "components": [{"type": "BoxCollider2D", "size": [1, 1]}]}]},)") +
       kHero + "]}");
  Object* bird = h.Find("Chunk/Bird");
  Frames(25);  // 0.5 s at 3 a second
  // From -3, 0.5 s at 3 a second gives -1.5. The tolerance is a little more than one frame's
  // travel of 0.06.
  EXPECT_NEAR(bird->localPosition().x, -1.5f, 0.07f);
  Frames(30);  // it reaches the "Back" trigger at 0 and starts again at -3
  // The boxes meet when the bird's centre is at about -0.3, after 2.7 units or 45 frames. The 10
  // frames left of the 55 carry it from -3 to about -2.4; without the restart it would be near
  // 0.3.
  EXPECT_LT(bird->localPosition().x, -2);
  EXPECT_FLOAT_EQ(bird->localPosition().y, 5);
  // The others wait for their switch; the hero's touch of "MoveSachet" starts the sachet only.
  EXPECT_EQ(h.Find("Chunk/SachetSSh_0")->localPosition(), (Vec2{-3, 9}));
  // The switch's box has its top at y 0.5, so the hero's centre lies on that edge and its circle
  // overlaps the box.
  h.Find("Hero")->SetPosition({10, 0.5f});
  Frames(1);
  auto* sachet = h.Find("Chunk/SachetSSh_0")->GetComponent<OneWayObstacle>();
  EXPECT_TRUE(sachet->moveSachet);
  Frames(50);
  // In about one second the sachet goes from (-3, 9) to (0, 6), so it moves 3 right and 3 down.
  EXPECT_NEAR(h.Find("Chunk/SachetSSh_0")->localPosition().x, 0, 0.1f);
  EXPECT_NEAR(h.Find("Chunk/SachetSSh_0")->localPosition().y, 6, 0.1f);
  EXPECT_EQ(h.Find("Chunk/khotifa_0")->localPosition(), (Vec2{-3, 12}));
}

TEST_F(HazardsTest, ACrumblingPlatformVanishesTwoSecondsAfterATouchAndReturnsTenLater) {
  Load(std::string(R"({"roots": [
    {"name": "Platform", "components": [
      {"type": "SpriteRenderer", "sprite": "sprites/zumbo_crumble.png"},
      {"type": "BoxCollider2D", "size": [3, 0.5]}, {"type": "Destructable"}], "children": [
      {"name": "Pass", "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [3, 1]}]}]},)") +
       kHero + "]}");
  Object* platform = h.Find("Platform");
  // True when the sprite, the platform's own collider and the child's trigger are all off. One of
  // them still on makes it false.
  auto gone = [&] {
    return !platform->GetComponent<SpriteRenderer>()->enabled() &&
           !platform->GetComponent<BoxCollider2D>()->enabled() &&
           !platform->Find("Pass")->GetComponent<BoxCollider2D>()->enabled();
  };
  Frames(1);
  // The platform's top is at 0.25 and the hero's lowest point at 0.2, an overlap of 0.05 that
  // counts as a touch.
  h.Find("Hero")->SetPosition({0, 0.5f});
  Frames(2);
  EXPECT_TRUE(platform->GetComponent<Destructable>()->crumbling());
  h.Find("Hero")->SetPosition({20, 0});
  Frames(96);  // 1.96 s after the touch
  EXPECT_FALSE(gone());
  // This makes 102 frames since the touch, or 2.04 s, just past the two-second limit.
  Frames(4);
  EXPECT_TRUE(gone());
  // Touched again while gone: nothing more (its colliders are off).
  h.Find("Hero")->SetPosition({0, 0.5f});
  Frames(400);  // 10 s
  // The 400 frames last 8 s, which brings the time since the touch to about 10 s. The hero has to
  // go before the return at 12 s, or it would touch the platform again as the colliders come back.
  h.Find("Hero")->SetPosition({20, 0});
  Frames(300);  // back 12 s after the first touch, and it stays
  EXPECT_FALSE(gone());
  EXPECT_FALSE(platform->GetComponent<Destructable>()->crumbling());
}

TEST_F(HazardsTest, PlatformsTurnOnlyByNameAndSlideOncePerTouch) {
  // The first platform sets no zRotation, so its 5 degrees after a second come from the
  // component's default. "Plain" has the same component under another name and must keep its 30.
  Load(std::string(R"({"roots": [
    {"name": "RotMultGround", "components": [{"type": "RotatePlatform"}]},
    {"name": "RotatingMultiColorPlatform2", "components": [{"type": "RotatePlatform", "zRotation": -10}]},
    {"name": "Plain", "rotation": 30, "components": [{"type": "RotatePlatform"}]},
    {"name": "Slider", "position": [0, 5], "components": [{"type": "BoxCollider2D", "size": [2, 0.5]}, {"type": "SliderPlatform"}]},)") +
       kHero + "]}");
  Frames(50);  // 1 s
  EXPECT_NEAR(h.Find("RotMultGround")->localRotation(), 5, 1e-3);
  EXPECT_NEAR(h.Find("RotatingMultiColorPlatform2")->localRotation(), -10, 1e-3);
  EXPECT_FLOAT_EQ(h.Find("Plain")->localRotation(), 30);
  // Two touches: two pushes of (10, 10) x 0.02.
  for (int i = 0; i < 2; ++i) {
    // The slider has moved by the second round, so x is read anew. Two frames of contact must give
    // one push, and two frames away end the touch so that the next one counts.
    h.Find("Hero")->SetPosition({h.Find("Slider")->Position().x, 5.4f});
    Frames(2);
    h.Find("Hero")->SetPosition({20, 0});
    Frames(2);
  }
  EXPECT_NEAR(h.Find("Slider")->Position().x, 0.4f, 1e-4);
  EXPECT_NEAR(h.Find("Slider")->Position().y, 5.4f, 1e-4);
}

TEST_F(HazardsTest, ABombClearsTheEnemiesWithinItsReachOnce) {
  // The enemies stand 2 and 2.5 from the bomb, so the test holds for a reach between those
  // distances. They have no colliders, so a physics overlap query would not find them.
  Load(std::string(R"({"roots": [
    {"name": "Bomb", "components": [{"type": "CircleCollider2D", "isTrigger": true, "radius": 0.3},
      {"type": "Bombe", "vfxTemplate": "@prefab:ZumboBlast"}]},
    {"name": "Near", "tag": "Enemy", "position": [2, 0]},
    {"name": "Far", "tag": "Enemy", "position": [0, 2.5]},)") +
       kHero + "]}");
  Frames(1);
  h.Find("Hero")->SetPosition({0, 0});
  Frames(2);
  EXPECT_EQ(h.Find("Bomb"), nullptr);
  EXPECT_EQ(h.Find("Near"), nullptr);
  EXPECT_NE(h.Find("Far"), nullptr);
  Object* blast = h.world().FindByName("Blast");
  ASSERT_NE(blast, nullptr);
  // The blast appears where the destroyed enemy stood, not at the bomb.
  EXPECT_EQ(blast->Position(), (Vec2{2, 0}));
}

TEST_F(HazardsTest, AFlyByStartsOnceAndAMoverKeepsAnEvenSpeed) {
  Load(std::string(R"({"roots": [
    {"name": "Plane", "position": [-9, 3]},
    {"name": "FlyBy", "components": [{"type": "BoxCollider2D", "isTrigger": true, "size": [2, 0.5]},
      {"type": "tayaraMouvScript", "Tayara": "@Plane"}]},
    {"name": "Target", "position": [4, 2]},
    {"name": "Mover", "components": [{"type": "BdBehaviourZumbo", "targetPosition": "@Target", "duration": 2}]},)") +
       kHero + "]}");
  Frames(50);  // half of the mover's time: half of its way
  // Halfway from (0, 0) to (4, 2) is (2, 1). One frame moves the mover 0.04 along x, within the
  // tolerance.
  EXPECT_NEAR(h.Find("Mover")->Position().x, 2, 0.05f);
  EXPECT_NEAR(h.Find("Mover")->Position().y, 1, 0.05f);
  EXPECT_FLOAT_EQ(h.Find("Plane")->Position().x, -9);
  h.Find("Hero")->SetPosition({0, 0});
  Frames(2);
  // The trigger object switches itself off at the touch, yet the plane has to finish its flight,
  // so the motion must not depend on that object staying active.
  EXPECT_FALSE(h.Find("FlyBy")->activeSelf());
  Frames(360);  // 7.2 s
  EXPECT_NEAR(h.Find("Plane")->Position().x, 25, 1e-3);
  // Over 8 s have passed for a 2 s move, so this also shows that the mover stops at its target.
  EXPECT_NEAR(h.Find("Mover")->Position().x, 4, 1e-4);
}

}  // namespace
}  // namespace kivo::zumbo
