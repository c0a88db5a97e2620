#include <gtest/gtest.h>

#include <string>

#include "engine/physics/rigidbody2d.h"
#include "engine/runtime/layers.h"
#include "games/platformer/magnet.h"
#include "games/platformer/target_attack.h"
#include "tests/support/harness.h"

namespace kivo::zumbo {
namespace {

class HazardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Layers::LoadFile(std::string(KIVO_ASSETS_DIR) + "/layers.json", error)) << error;
  }
  void TearDown() override { Layers::Reset(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) h.Step(0.02);
  }
  Object* Load(const std::string& json) {
    std::string error;
    Object* o = h.LoadLayout(json, &error);
    EXPECT_NE(o, nullptr) << error;
    return o;
  }
  test::Harness h;
};

TEST_F(HazardsTest, AFallingObjectDropsWhenTheHeroComesUnderIt) {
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
  Frames(15);
  EXPECT_FALSE(magnet.isMagnetActive);
  EXPECT_TRUE(magnet.spent());
  h.Find("Hero")->SetPosition({5, 0});
  Frames(3);
  h.Find("Hero")->SetPosition(h.Find("Magnet")->Position());
  Frames(3);
  EXPECT_FALSE(magnet.isMagnetActive);
}

}  // namespace
}  // namespace kivo::zumbo
