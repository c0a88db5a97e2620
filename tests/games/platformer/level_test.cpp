/*
 * Checks the chunk prefabs in the assets folder and the spawner that stacks them into a tower.
 * ChunksOf lists the prefabs of a set, Refs turns the list into JSON and Tower loads a scene with
 * a spawner using three such lists. The tests then compare the levelName values of the spawned
 * chunks, which tell the sets apart by prefix. The harness is held by pointer so that a test can
 * replace the whole world, and the random generator is shared by the process, so a replay has to
 * seed it first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/runtime/layers.h"
#include "engine/runtime/layout.h"
#include "engine/runtime/random.h"
#include "games/platformer/bullet_spawner.h"
#include "games/platformer/level_property_zumbo.h"
#include "games/platformer/level_spawner_zumbo.h"
#include "games/platformer/spawn_coins_zumbo.h"
#include "tests/support/harness.h"

namespace kivo::zumbo {
namespace {

constexpr float kChunkHeight = 12;
constexpr float kWallX = 4.25f;

std::vector<std::string> ChunksOf(const std::string& set) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::directory_iterator(std::string(KIVO_ASSETS_DIR) + "/prefabs")) {
    std::string name = e.path().stem().string();
    if (name.rfind("ZumboChunk" + set, 0) == 0) out.push_back(name);
  }
  // Directory order is not specified, so without the sort the same seed could pick different
  // chunks on another machine.
  std::sort(out.begin(), out.end());
  return out;
}

// Two names A and B give ["@prefab:A", "@prefab:B"], and an empty list gives [].
std::string Refs(const std::vector<std::string>& chunks) {
  std::string s = "[";
  for (size_t i = 0; i < chunks.size(); ++i)
    s += (i ? ", " : "") + std::string("\"@prefab:") + chunks[i] + "\"";
  return s + "]";
}

class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Layers::LoadFile(std::string(KIVO_ASSETS_DIR) + "/layers.json", error)) << error;
  }
  void TearDown() override { Layers::Reset(); }

  // A run's tower: the starting chunk and the three sets as they stand in assets.
  LevelSpawnerZumbo* Tower(const std::string& easy, const std::string& medium,
                           const std::string& hard, std::string* error = nullptr) {
    // The arguments are pasted in as JSON arrays, so a test can pass "[]" or a short list. The
    // start chunk is placed in the scene and listed in spawnedLevels, which gives the spawner
    // something to build on.
    std::string json = R"({"roots": [
      {"name": "Levels", "children": [{"name": "Start", "prefab": "ZumboChunkStart"}]},
      {"name": "Spawner", "components": [{"type": "LevelSpawnerZumbo",
        "easyLevels": )" +
                       easy + R"(, "mediumLevels": )" + medium + R"(, "hardLevels": )" + hard + R"(,
        "levelSpawnerTemplate": "@prefab:ZumboLevelSpawner", "spawnedLevels": ["@Levels/Start"],
        "parent": "@Levels"}]}]})";
    std::string err;
    Object* o = H().LoadLayout(json, &err);
    if (error) *error = err;
    // A refused layout is not a test failure here. The caller gets null and, if it asked, the
    // loader's message, so refusal can itself be tested.
    if (!o) return nullptr;
    // The first frame lets the spawner put its opening chunks on the start.
    H().Step(0.02);
    return H().Find("Spawner")->GetComponent<LevelSpawnerZumbo>();
  }
  std::vector<std::string> Names(const LevelSpawnerZumbo& tower) {
    std::vector<std::string> out;
    for (auto& r : tower.spawnedLevels)
      out.push_back(r->GetComponent<LevelPropertyZumbo>()->levelName);
    return out;
  }

  test::Harness& H() { return *hh; }
  std::unique_ptr<test::Harness> hh = std::make_unique<test::Harness>();
};

TEST_F(LevelTest, EveryChunkLoadsLinesUpWithItsNeighboursAndLeavesTheEntryClear) {
  for (const char* set : {"Easy", "Medium", "Hard"}) {
    auto chunks = ChunksOf(set);
    EXPECT_GE(chunks.size(), 6u) << set;
    std::set<std::string> names;
    for (auto& name : chunks) {
      SCOPED_TRACE(name);
      Object* chunk = H().world().layouts().Instantiate(name, nullptr);
      ASSERT_NE(chunk, nullptr);
      // Placed away from the origin, so the checks on local positions hold wherever a chunk ends
      // up in the tower.
      chunk->SetPosition({0, 100});
      H().Step(0.02);
      auto* p = chunk->GetComponent<LevelPropertyZumbo>();
      ASSERT_NE(p, nullptr);
      names.insert(p->levelName);
      // The next chunk starts at the top, centred; the side walls run the whole height at the
      // same place in every chunk, so they meet the next chunk's.
      EXPECT_EQ(p->levelFinish->localPosition(), (Vec2{0, kChunkHeight}));
      for (const char* wall : {"WallL", "WallR"}) {
        Object* w = chunk->Find(wall);
        ASSERT_NE(w, nullptr);
        EXPECT_FLOAT_EQ(std::fabs(w->localPosition().x), kWallX);
        EXPECT_FLOAT_EQ(w->localPosition().y, kChunkHeight / 2);
      }
      // Where the hero comes in, at the bottom centre, nothing stands.
      auto hits = PhysicsWorld::Of(H().world()).OverlapCircleAll({0, 100.9f}, 0.6f);
      for (Collider2D* c : hits) ADD_FAILURE() << "the entry holds " << c->object().Path();
      // Every volley has a launch point for each rock.
      for (auto* b : chunk->GetComponentsInChildren<BulletSpawner>())
        EXPECT_GE(b->launchPts.size(), static_cast<size_t>(b->nbBullet));
      // The old chunk has to be gone before the next one takes the same place, or its colliders
      // could be counted in the next entry check.
      H().world().Destroy(chunk);
      H().Step(0.02);
    }
    // A set drops duplicates, so a repeated levelName makes it smaller than the list. Other tests
    // here compare neighbours by this name and need it to be unique.
    EXPECT_EQ(names.size(), chunks.size()) << set << ": two chunks share a levelName";
  }
}

TEST_F(LevelTest, TheRunStartsWithAnEasyAndAMediumChunkStackedOnTheStart) {
  auto* tower = Tower(Refs(ChunksOf("Easy")), Refs(ChunksOf("Medium")), Refs(ChunksOf("Hard")));
  ASSERT_NE(tower, nullptr);
  ASSERT_EQ(tower->spawnedLevels.size(), 3u);
  auto names = Names(*tower);
  EXPECT_EQ(names[0], "start");
  EXPECT_EQ(names[1].rfind("easy", 0), 0u);
  EXPECT_EQ(names[2].rfind("medium", 0), 0u);
  for (size_t i = 1; i < tower->spawnedLevels.size(); ++i) {
    Object* below = tower->spawnedLevels[i - 1].Get();
    Object* chunk = tower->spawnedLevels[i].Get();
    // The end point of the chunk below is the bottom of the one above, so there is neither a gap
    // nor an overlap.
    EXPECT_FLOAT_EQ(chunk->Position().y, LevelSpawnerZumbo::GetEndPointOfLastLevel(below).y);
    EXPECT_FLOAT_EQ(chunk->Position().x, 0);
  }
  // The spawn trigger sits at the bottom of the medium chunk.
  Object* medium = tower->spawnedLevels[2].Get();
  Object* trigger = medium->Find("ZumboLevelSpawner");
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(trigger->localPosition(), (Vec2{0, 0}));
}

TEST_F(LevelTest, BatchesFollowTheRunTimeAndTheTowerKeepsFourChunks) {
  auto* tower = Tower(Refs(ChunksOf("Easy")), Refs(ChunksOf("Medium")), Refs(ChunksOf("Hard")));
  ASSERT_NE(tower, nullptr);
  struct Case {
    float time;
    const char* first;
    const char* second;
    size_t size;
  };
  // The cases share one tower and build on each other: it starts with three chunks and the
  // expected sizes are 4, 4, 5 and 6. Reordering or removing a row changes the sizes after it. The
  // times 119.9 and 120 lie on either side of the change from easy and medium to two medium
  // chunks.
  for (Case c : {Case{10, "easy", "medium", 4}, Case{119.9f, "easy", "medium", 4},
                 Case{120, "medium", "medium", 5}, Case{240, "hard", "hard", 6}}) {
    SCOPED_TRACE(c.time);
    // Setting the clock directly replaces minutes of play.
    tower->gameTime = c.time;
    tower->SpawnByTime();
    H().Step(0.02);
    auto names = Names(*tower);
    ASSERT_EQ(names.size(), c.size);
    EXPECT_EQ(names[c.size - 2].rfind(c.first, 0), 0u);
    EXPECT_EQ(names[c.size - 1].rfind(c.second, 0), 0u);
    // Neighbours must differ across batches too, so the loop runs over the whole tower and not
    // just the new chunks.
    for (size_t i = 1; i < names.size(); ++i) EXPECT_NE(names[i], names[i - 1]);
  }
}

TEST_F(LevelTest, ASetOfOneNamePicksAtOnceAndAnEmptySetIsRefused) {
  auto* tower =
      Tower(Refs({"ZumboChunkEasy1"}), Refs({"ZumboChunkEasy1"}), Refs({"ZumboChunkHard1"}));
  ASSERT_NE(tower, nullptr);
  // The tower already ends with easy1 and the set offers nothing else. A pick that redraws until
  // the name changes would loop forever here, so the repeat has to be accepted.
  tower->SpawnRandomLevels(tower->easyLevels, 3);
  EXPECT_EQ(Names(*tower).back(), "easy1");

  std::string error;
  EXPECT_EQ(Tower(Refs(ChunksOf("Easy")), "[]", Refs(ChunksOf("Hard")), &error), nullptr);
  // The message must name the field, so whoever edits the layout can find the empty set.
  EXPECT_NE(error.find("mediumLevels is empty"), std::string::npos) << error;
}

TEST_F(LevelTest, ASeedReplaysTheTowerAndAnotherSeedBuildsAnother) {
  auto build = [&](uint64_t seed) {
    // Seeding comes before the new world because the spawner already draws its opening chunks
    // inside Tower.
    GameRandom::Shared().Seed(seed);
    // The old world is destroyed before the new one is made, so the two do not exist at the same
    // time.
    hh.reset();
    hh = std::make_unique<test::Harness>();
    auto* tower = Tower(Refs(ChunksOf("Easy")), Refs(ChunksOf("Medium")), Refs(ChunksOf("Hard")));
    std::vector<std::string> all;
    for (int i = 0; i < 6 && tower; ++i) {
      // The times run 0, 50, 100, 150, 200 and 250, which takes the run through the easy, medium
      // and hard batches.
      tower->gameTime = 50.0f * static_cast<float>(i);
      tower->SpawnByTime();
      for (auto& n : Names(*tower)) all.push_back(n);
    }
    return all;
  };
  // Each build seeds the generator itself, so the order in which the two arguments are evaluated
  // does not matter. If the tower failed to load, both lists would be empty and the second check
  // would fail.
  EXPECT_EQ(build(7), build(7));
  EXPECT_NE(build(7), build(8));
}

TEST_F(LevelTest, GemsTakeTheirCoinsPointsAndNoTwoPickUpsShareOne) {
  std::string json = R"({"roots": [{"name": "Chunk", "components": [
    {"type": "SpawnCoinsZumbo", "coinSpawnPoints": ["@./P0", "@./P1", "@./P2", "@./P3", "@./P4", "@./P5", "@./P6", "@./P7", "@./P8", "@./P9"],
     "coinTemplate": "@prefab:ZumboCoin", "gemTemplate": "@prefab:ZumboGem", "minCoinsToSpawn": 7, "maxCoinsToSpawn": 7}],
    "children": [)";
  // Point i stands at x = i, so a pick-up's x tells which point it took. Small whole numbers are
  // exact as floats, which makes them usable as set keys.
  for (int i = 0; i < 10; ++i)
    json += std::string(i ? ", " : "") + R"({"name": "P)" + std::to_string(i) +
            R"(", "position": [)" + std::to_string(i) + ", 0]}";
  json += "]}]}";
  std::string error;
  ASSERT_NE(H().LoadLayout(json, &error), nullptr) << error;
  H().Step(0.02);
  H().Step(0.02);
  std::set<float> coins, gems;
  int coinCount = 0, gemCount = 0;
  for (auto& child : H().Find("Chunk")->children()) {
    // A coin that gave its point to a gem may still be among the children while it is being
    // destroyed, and must not count.
    if (child->IsDestroying()) continue;
    if (child->tag() == "Coin") ++coinCount, coins.insert(child->Position().x);
    if (child->tag() == "Gem") ++gemCount, gems.insert(child->Position().x);
  }
  EXPECT_EQ(gemCount, 3);
  EXPECT_EQ(gems.size(), 3u);
  // Equal sizes mean that no two coins stand on the same point.
  EXPECT_EQ(coins.size(), static_cast<size_t>(coinCount));
  for (float g : gems) EXPECT_EQ(coins.count(g), 0u) << "a coin left under a gem";
  EXPECT_GE(coinCount, 4);  // 7 coins, at most 3 under gems
}

}  // namespace
}  // namespace kivo::zumbo
