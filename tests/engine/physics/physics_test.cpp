/*
 * Runs small scenes through the 2D physics and checks what game code can observe: contact hooks,
 * overlap queries, body motion, layout errors and debug lines. Scenes are written as JSON and
 * loaded through the harness, time advances in whole fixed steps, and a ContactProbe turns each
 * contact hook into a line of text that is compared with an expected list. Layer names are shared
 * by the whole process, so the fixture resets them before and after each test. The probe's static
 * alsoTo is shared too, and the test that sets it must clear it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "engine/physics/contact2d.h"
#include "engine/physics/physics_debug_draw.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/runtime/layers.h"
#include "engine/runtime/registry.h"
#include "tests/support/harness.h"

namespace kivo::test {

// Writes every contact hook it receives as "enter-trigger Coin", "exit-collision Wall".
class ContactProbe : public Component {
  KIVO_COMPONENT(ContactProbe)
 public:
  // Grows until a test clears it, so an expected list covers everything since loading or since the
  // last clear, including hooks that should not have come.
  std::vector<std::string> seen;
  // Also written here when set, for probes that do not outlive the test.
  static inline std::vector<std::string>* alsoTo = nullptr;
  // Has no influence on which contacts are noted. It gives the layouts a mask field to fill in, so
  // a test can read back which bits the layer names became.
  LayerMask mask = LayerMask::None();
  template <class V>
  void Fields(V& v) {
    v.Field("mask", mask);
  }
  void OnTriggerEnter2D(const Contact2D& c) override { Note("enter-trigger", c); }
  void OnTriggerExit2D(const Contact2D& c) override { Note("exit-trigger", c); }
  void OnCollisionEnter2D(const Contact2D& c) override { Note("enter-collision", c); }
  void OnCollisionExit2D(const Contact2D& c) override { Note("exit-collision", c); }

 private:
  // The name written is the other party's: the Hero's probe writes "Coin" while the Coin's writes
  // "Hero". c.object is dereferenced unchecked, so a contact must carry its object.
  void Note(const char* what, const Contact2D& c) {
    seen.push_back(std::string(what) + " " + c.object->name());
    if (alsoTo) alsoTo->push_back(seen.back());
  }
};
KIVO_REGISTER_COMPONENT(ContactProbe)

using Seen = std::vector<std::string>;

// Gives each test its own harness, since gtest builds a new fixture object per test. The harness
// is constructed before SetUp names the layers, and layouts are loaded only after that.
class PhysicsTest : public ::testing::Test {
 protected:
  // The layouts use these names while masks and IgnoreCollision use the numbers, so mask({8, 10})
  // below depends on Ground being 8 and Coin being 10.
  void SetUp() override {
    Layers::Reset();
    Layers::SetName(8, "Ground");
    Layers::SetName(9, "Player");
    Layers::SetName(10, "Coin");
  }
  void TearDown() override { Layers::Reset(); }

  // One frame of exactly one fixed step.
  void Steps(int n = 1) {
    // The motion tests calculate with 0.02 s per step, so a frame must be exactly one
    // fixedDeltaTime long; a longer or shorter one would shift their expected positions.
    for (int i = 0; i < n; ++i) h.Step(h.world().time().fixedDeltaTime);
  }
  Object* Load(const std::string& json) {
    std::string error;
    Object* o = h.LoadLayout(json, &error);
    // EXPECT records the failure but does not stop the caller, which then goes on with the null
    // returned here.
    EXPECT_NE(o, nullptr) << error;
    return o;
  }
  PhysicsWorld& physics() { return PhysicsWorld::Of(h.world()); }
  // The path must lead to an existing object with a probe, as neither lookup is checked. The
  // reference is good only as long as that component lives.
  ContactProbe& ProbeOf(const std::string& path) {
    return *h.Find(path)->GetComponent<ContactProbe>();
  }

  Harness h;
};

// A hero with a capsule (three parts) resting in a coin trigger on a floor, no gravity.
constexpr const char* kHeroScene = R"({"roots": [
  {"name": "Floor", "position": [0, -1], "components": [
    {"type": "BoxCollider2D", "size": [20, 1]}, {"type": "ContactProbe"}]},
  {"name": "Coin", "position": [0, 0.2], "components": [
    {"type": "CircleCollider2D", "radius": 0.5, "isTrigger": true}, {"type": "ContactProbe"}]},
  {"name": "Hero", "position": [0, 0.05], "components": [
    {"type": "Rigidbody2D", "gravityScale": 1, "constraints": "FreezeRotation"},
    {"type": "CapsuleCollider2D", "size": [0.6, 1.2]}, {"type": "ContactProbe"}]}
]})";

TEST_F(PhysicsTest, EachPairOfCollidersReportsOnceHoweverManyPartsTouch) {
  Load(kHeroScene);
  Steps(30);
  EXPECT_EQ(ProbeOf("Hero").seen, (Seen{"enter-collision Floor", "enter-trigger Coin"}));
  EXPECT_EQ(ProbeOf("Coin").seen, (Seen{"enter-trigger Hero"}));
  EXPECT_EQ(ProbeOf("Floor").seen, (Seen{"enter-collision Hero"}));
}

// Both triggers lie 0.4 from the Mover, one on each side, so distance cannot decide the order, and
// sorting by position from the left would put A first.
TEST_F(PhysicsTest, ContactsOfOneStepArriveInTheOrderTheCollidersWereMade) {
  // Made B first, placed A first: B's pair comes first every run.
  Load(R"({"roots": [
    {"name": "B", "position": [0.4, 0], "components": [
      {"type": "CircleCollider2D", "isTrigger": true}]},
    {"name": "A", "position": [-0.4, 0], "components": [
      {"type": "CircleCollider2D", "isTrigger": true}]},
    {"name": "Mover", "components": [{"type": "Rigidbody2D", "gravityScale": 0},
      {"type": "CircleCollider2D", "radius": 0.2}, {"type": "ContactProbe"}]}]})");
  Steps();
  EXPECT_EQ(ProbeOf("Mover").seen, (Seen{"enter-trigger B", "enter-trigger A"}));
}

// Compares two complete runs of a falling pile, step by step. Any dependence on memory addresses,
// hash order or leftover state could show up as a different position or a different order of
// hooks.
TEST_F(PhysicsTest, TwoRunsOfOneSceneGiveTheSameTrace) {
  auto run = [] {
    // A new harness in each run keeps the second from inheriting anything of the first one's
    // world.
    Harness fresh;
    std::string json = R"({"roots": [{"name": "Floor", "position": [0, -1], "components": [
      {"type": "BoxCollider2D", "size": [20, 1]}]})";
    // The roots array is left open above, so each body starts with a comma and the bracket is
    // closed after the loop. Bodies stand in rows of five: i = 7 gives x = 2 * 0.7 - 1.4 = 0 and y
    // = 1 * 0.9 + 0.5 = 1.4, the row coming from integer division. Odd numbers are circles, even
    // ones capsules.
    for (int i = 0; i < 30; ++i)
      json += R"(, {"name": "B)" + std::to_string(i) + R"(", "position": [)" +
              std::to_string(i % 5 * 0.7 - 1.4) + ", " + std::to_string(i / 5 * 0.9 + 0.5) +
              R"(], "components": [{"type": "Rigidbody2D"}, {"type": ")" +
              (i % 2 ? "CircleCollider2D" : "CapsuleCollider2D") +
              R"("}, {"type": "ContactProbe"}]})";
    json += "]}";
    std::string error;
    EXPECT_NE(fresh.LoadLayout(json, &error), nullptr) << error;
    std::vector<std::string> trace;
    for (int step = 0; step < 120; ++step) {
      fresh.Step(fresh.world().time().fixedDeltaTime);
      for (int i = 0; i < 30; ++i) {
        Object* o = fresh.world().Find("B" + std::to_string(i));
        auto& seen = o->GetComponent<ContactProbe>()->seen;
        // std::to_string writes six decimals, so the runs are compared to that precision.
        trace.push_back(std::to_string(o->Position().x) + "," + std::to_string(o->Position().y));
        trace.insert(trace.end(), seen.begin(), seen.end());
        // Clearing after each step puts a hook into the trace once, at the step in which it came.
        seen.clear();
      }
    }
    return trace;
  };
  auto first = run();
  EXPECT_EQ(first, run());
  // Positions alone make 120 * 30 = 3600 lines, so a larger count can only come from contact
  // hooks.
  EXPECT_GT(first.size(), 120u * 30u);  // the pile did touch
}

// Disabling a collider or deactivating its object must send the exits inside that very call, so
// the list is compared before another step runs. Destruction takes effect at the end of the frame
// and needs one more.
TEST_F(PhysicsTest, LeavingTheSimulationDeliversTheExitsAtOnce) {
  // leave is applied to the object named by leaver, and heroSees is the complete list the Hero's
  // probe must then hold.
  struct Case {
    const char* name;
    const char* leaver;
    std::function<void(Harness&, Object&)> leave;
    Seen heroSees;
  };
  const std::vector<Case> cases = {
      {"collider disabled",
       "Coin",
       [](Harness&, Object& o) { o.GetComponent<CircleCollider2D>()->SetEnabled(false); },
       {"exit-trigger Coin"}},
      {"object deactivated",
       "Coin",
       [](Harness&, Object& o) { o.SetActive(false); },
       {"exit-trigger Coin"}},
      {"object destroyed",
       "Floor",
       [](Harness& h, Object& o) { h.world().Destroy(&o); },
       {"exit-collision Floor"}},
      {"the hero's own collider disabled",
       "Hero",
       [](Harness&, Object& o) { o.GetComponent<CapsuleCollider2D>()->SetEnabled(false); },
       {"exit-collision Floor", "exit-trigger Coin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Harness fresh;
    std::string error;
    ASSERT_NE(fresh.LoadLayout(kHeroScene, &error), nullptr) << error;
    // Lets the floor and coin contacts form first. The clear below then drops their enter lines,
    // so that only exits are compared.
    for (int i = 0; i < 30; ++i) fresh.Step(fresh.world().time().fixedDeltaTime);
    auto& probe = *fresh.world().Find("Hero")->GetComponent<ContactProbe>();
    probe.seen.clear();
    c.leave(fresh, *fresh.world().Find(c.leaver));
    // A frame of zero length reaches the end of the frame without letting simulated time pass.
    if (std::string(c.name) == "object destroyed") fresh.Step(0);  // destruction ends the frame
    EXPECT_EQ(probe.seen, c.heroSees);
    // Nothing more, and no second exit, in later steps.
    for (int i = 0; i < 5; ++i) fresh.Step(fresh.world().time().fixedDeltaTime);
    EXPECT_EQ(probe.seen, c.heroSees);
  }
}

// Coin and Hero go in the same destruction, unlike the cases above where one side stays. The
// Hero's own list dies with it, which is why the hooks are also collected outside the tree.
TEST_F(PhysicsTest, ATreeThatGoesAsAWholeHearsNoExits) {
  Object* level = Load(R"({"name": "Level", "children": [
    {"name": "Coin", "components": [{"type": "CircleCollider2D", "isTrigger": true}]},
    {"name": "Hero", "components": [{"type": "Rigidbody2D", "gravityScale": 0},
      {"type": "CircleCollider2D"}, {"type": "ContactProbe"}]}]})");
  Steps();
  // This reference dangles once the level is destroyed, so after that only heard may be read.
  auto& probe = ProbeOf("Level/Hero");
  ASSERT_EQ(probe.seen, (Seen{"enter-trigger Coin"}));
  // As when its scene is left: the hero must not react to the coin's going.
  Seen heard;
  ContactProbe::alsoTo = &heard;
  h.world().Destroy(level);
  h.Step(0);
  // heard is a local of this test. Leaving the pointer set would make probes in later tests write
  // to a vector that no longer exists.
  ContactProbe::alsoTo = nullptr;
  EXPECT_EQ(h.Find("Level"), nullptr);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(heard.empty()) << heard.front();
}

// The Enemy's left side is at 0.7 - 0.25 = 0.45 and the Hero's right side at 0.5, so they overlap
// by 0.05. FreezeAll keeps the solver from pushing the Hero out, which leaves the rebuild as the
// one thing that could break the contact.
TEST_F(PhysicsTest, AColliderRebuiltForScaleOrFlipKeepsItsContacts) {
  Load(R"({"roots": [
    {"name": "Zone", "components": [{"type": "BoxCollider2D", "size": [4, 4], "isTrigger": true}]},
    {"name": "Enemy", "position": [0.7, 0], "components": [{"type": "BoxCollider2D", "size": [0.5, 2]}]},
    {"name": "Hero", "components": [
      {"type": "Rigidbody2D", "gravityScale": 0, "constraints": "FreezeAll"},
      {"type": "CapsuleCollider2D", "size": [1, 1.6]},
      {"type": "ContactProbe"}]}]})");
  Steps(3);
  auto& probe = ProbeOf("Hero");
  ASSERT_EQ(probe.seen, (Seen{"enter-trigger Zone", "enter-collision Enemy"}));
  Object& hero = *h.Find("Hero");
  // Flip, flip back, flip while growing, and back again. The Hero's half width is 0.5 or 0.55
  // throughout, always past 0.45, so the contact really persists and neither an exit nor a new
  // enter is due.
  for (Vec2 scale : {Vec2{-1, 1}, Vec2{1, 1}, Vec2{-1.1f, 1.1f}, Vec2{1, 1}}) {
    hero.SetLocalScale(scale);
    Steps(2);
  }
  EXPECT_EQ(probe.seen, (Seen{"enter-trigger Zone", "enter-collision Enemy"}));
  // The flip mirrors the shape: an offset part moves to the other side.
  hero.GetComponent<CapsuleCollider2D>()->offset = {0.3f, 0};
  // A circle of radius 0.01 serves as a point test. The names come in the order the query returns
  // them, which the comparisons below rely on.
  auto namesAt = [&](Vec2 p) {
    Seen names;
    for (Collider2D* c : physics().OverlapCircleAll(p, 0.01f)) names.push_back(c->object().name());
    return names;
  };
  // With the offset of 0.3 the Hero spans x from -0.2 to 0.8, so only the Zone, reaching from -2
  // to 2, covers -0.75.
  EXPECT_EQ(namesAt({-0.75f, 0}), (Seen{"Zone"}));
  hero.SetLocalScale({-1, 1});
  // Mirrored, the Hero spans -0.8 to 0.2 and covers the point. No step runs after the flip, so the
  // query itself has to take the new scale into account.
  EXPECT_EQ(namesAt({-0.75f, 0}), (Seen{"Zone", "Hero"}));
}

// The counterpart of the test above. The Hero's right side is at 0.95 and the Enemy's left at 0.9;
// halving the width moves the Hero's to 0.475, which opens a gap, so the exit must come although
// neither object moved.
TEST_F(PhysicsTest, ARebuildThatNoLongerTouchesEndsTheContact) {
  Load(R"({"roots": [
    {"name": "Enemy", "position": [1, 0], "components": [{"type": "BoxCollider2D", "size": [0.2, 2]}]},
    {"name": "Hero", "components": [
      {"type": "Rigidbody2D", "gravityScale": 0, "constraints": "FreezeAll"},
      {"type": "BoxCollider2D", "size": [1.9, 1]}, {"type": "ContactProbe"}]}]})");
  Steps(2);
  auto& probe = ProbeOf("Hero");
  ASSERT_EQ(probe.seen, (Seen{"enter-collision Enemy"}));
  h.Find("Hero")->SetLocalScale({0.5f, 1});
  Steps(2);
  EXPECT_EQ(probe.seen, (Seen{"enter-collision Enemy", "exit-collision Enemy"}));
}

TEST_F(PhysicsTest, OverlapCirclesSeeTheLayersOfTheirMask) {
  Load(R"({"roots": [
    {"name": "Ground", "layer": "Ground", "position": [0, -1], "components": [
      {"type": "BoxCollider2D", "size": [10, 1]}]},
    {"name": "Wall", "layer": "Ground", "position": [3, 2], "rotation": 90, "components": [
      {"type": "EdgeCollider2D", "points": [[-1, 0], [1, 0]]}]},
    {"name": "Coin", "layer": "Coin", "position": [0, 1], "components": [
      {"type": "CircleCollider2D", "radius": 0.3, "isTrigger": true}]},
    {"name": "Probe", "components": [{"type": "ContactProbe", "mask": ["Ground", "Coin"]}]}]})");
  // Builds the mask from layer numbers: mask({8, 10}) is 256 + 1024 = 1280.
  auto mask = [](std::initializer_list<int> layers) {
    LayerMask m = LayerMask::None();
    for (int l : layers) m.bits |= 1u << l;
    return m;
  };
  // The names in the layout must resolve to the same bits as the numbers given to SetName.
  EXPECT_EQ(h.Find("Probe")->GetComponent<ContactProbe>()->mask, mask({8, 10}));
  struct Case {
    Vec2 centre;
    float radius;
    LayerMask mask;
    Seen found;
  };
  // Turned by 90 degrees, the edge runs from (3, 1) to (3, 3). The circle at (2.8, 2.5) is 0.2
  // from it and hits with radius 0.25; the one at (2.8, 3.5) is about 0.54 from its upper end and
  // misses.
  const std::vector<Case> cases = {
      {{0, 0}, 0.55f, LayerMask::All(), {"Ground"}},  // reaches the top at y = -0.5
      {{0, 0}, 0.55f, mask({10}), {}},                // the coin is 0.7 away
      {{0, 0}, 0.45f, LayerMask::All(), {}},
      {{0, 0}, 0.75f, LayerMask::All(), {"Ground", "Coin"}},  // creation order
      {{0, 0}, 0.75f, mask({10}), {"Coin"}},
      {{2.8f, 2.5f}, 0.25f, mask({8}), {"Wall"}},  // the turned edge stands at x = 3
      {{2.8f, 3.5f}, 0.25f, mask({8}), {}},
      {{0, 0}, 0.55f, mask({9}), {}},
  };
  for (const Case& c : cases) {
    Seen names;
    for (Collider2D* col : physics().OverlapCircleAll(c.centre, c.radius, c.mask))
      names.push_back(col->object().name());
    EXPECT_EQ(names, c.found) << "circle at " << c.centre.x << "," << c.centre.y << " r "
                              << c.radius << " mask " << c.mask.bits;
  }
  physics().queriesHitTriggers = false;
  // The circle sits on the coin's centre and no other collider is near, so the null result is due
  // to the switch alone.
  EXPECT_EQ(physics().OverlapCircle({0, 1}, 0.1f), nullptr);
}

// All three objects stand at the origin and overlap. The Gem is the control: it differs from the
// Coin by its layer, so its enter line shows that contacts work and that only the pair 9 and 10 is
// left out.
TEST_F(PhysicsTest, LayersThatIgnoreEachOtherNeverTouch) {
  Layers::IgnoreCollision(9, 10);
  Load(R"({"roots": [
    {"name": "Coin", "layer": "Coin", "components": [
      {"type": "CircleCollider2D", "isTrigger": true}]},
    {"name": "Gem", "layer": "Ground", "components": [
      {"type": "CircleCollider2D", "isTrigger": true}]},
    {"name": "Hero", "layer": "Player", "components": [
      {"type": "Rigidbody2D", "gravityScale": 0}, {"type": "CircleCollider2D"},
      {"type": "ContactProbe"}]}]})");
  Steps(2);
  EXPECT_EQ(ProbeOf("Hero").seen, (Seen{"enter-trigger Gem"}));
}

// The Gate starts at x = 5, out of the Mover's reach, so the first step must report nothing.
TEST_F(PhysicsTest, ObjectsMovedByTheirTransformArePushedIntoTheirBodies) {
  Load(R"({"roots": [
    {"name": "Gate", "position": [5, 0], "components": [
      {"type": "BoxCollider2D", "size": [1, 1], "isTrigger": true}]},
    {"name": "Mover", "components": [{"type": "Rigidbody2D", "gravityScale": 0},
      {"type": "CircleCollider2D", "radius": 0.2}, {"type": "ContactProbe"}]}]})");
  Steps();
  auto& probe = ProbeOf("Mover");
  EXPECT_TRUE(probe.seen.empty());
  // A static trigger moved onto the body by code, as a tween would.
  h.Find("Gate")->SetPosition({0, 0});
  Steps();
  EXPECT_EQ(probe.seen, (Seen{"enter-trigger Gate"}));
  // The body moved by its transform goes on from there, at its own velocity.
  Object& mover = *h.Find("Mover");
  auto* rb = mover.GetComponent<Rigidbody2D>();
  rb->SetVelocity({1, 0});
  mover.SetPosition({10, 3});
  Steps();
  // The step starts from the new place, not the old one: 10 + 1 * 0.02 = 10.02.
  EXPECT_NEAR(mover.Position().x, 10.02f, 1e-4f);
  EXPECT_NEAR(mover.Position().y, 3, 1e-5f);
  EXPECT_EQ(probe.seen, (Seen{"enter-trigger Gate", "exit-trigger Gate"}));
}

TEST_F(PhysicsTest, BodiesFollowGravityMassForcesAndConstraints) {
  Load(R"({"roots": [
    {"name": "Faller", "components": [{"type": "Rigidbody2D", "gravityScale": 2}, {"type": "CircleCollider2D"}]},
    {"name": "Frozen", "position": [5, 0], "components": [{"type": "Rigidbody2D", "constraints": "FreezeAll"},
      {"type": "CircleCollider2D"}]},
    {"name": "Hero", "position": [-5, 0], "components": [
      {"type": "Rigidbody2D", "gravityScale": 0, "mass": 250}, {"type": "CapsuleCollider2D"}]}]})");
  Steps();
  // One semi-implicit Euler step: v = g h, then x = v h.
  auto* faller = h.Find("Faller")->GetComponent<Rigidbody2D>();
  // That is -0.3924 units a second, and a position of -0.007848 below. Moving before updating the
  // velocity would leave the body at 0 after its first step.
  EXPECT_NEAR(faller->velocity().y, -9.81f * 2 * 0.02f, 1e-5f);
  EXPECT_NEAR(h.Find("Faller")->Position().y, -9.81f * 2 * 0.02f * 0.02f, 1e-6f);
  EXPECT_EQ(h.Find("Frozen")->Position(), (Vec2{5, 0}));
  // A jump pad's impulse on a hero heavy enough to stay under 2 units a step.
  auto* hero = h.Find("Hero")->GetComponent<Rigidbody2D>();
  hero->AddForce({0, 20000}, ForceMode2D::Impulse);
  // An impulse changes the velocity inside the call, before any step: 20000 / 250 = 80. The next
  // step then covers 80 * 0.02 = 1.6 units.
  EXPECT_NEAR(hero->velocity().y, 80, 1e-3f);
  Steps();
  EXPECT_NEAR(h.Find("Hero")->Position().y, 1.6f, 1e-4f);
  // A force acts over the step: a = F / m.
  hero->SetVelocity({0, 0});
  hero->AddForce({500, 0});
  Steps();
  // 500 / 250 * 0.02 = 0.04. Unlike the impulse, the force shows only after a step has run.
  EXPECT_NEAR(hero->velocity().x, 500.0f / 250 * 0.02f, 1e-5f);
}

// A bad value must refuse the whole layout: LoadLayout returns null and the error contains the
// expected words. Only a part of the message is compared, so text around it may change.
TEST_F(PhysicsTest, LayoutsWithBadPhysicsSettingsAreRefused) {
  struct Case {
    const char* component;
    const char* message;
  };
  const std::vector<Case> cases = {
      {R"({"type": "Rigidbody2D", "mass": 0})", "mass must be above 0"},
      {R"({"type": "CircleCollider2D", "radius": -1})", "radius must be above 0"},
      {R"({"type": "BoxCollider2D", "size": [0, 1]})", "size must be above 0"},
      {R"({"type": "BoxCollider2D", "bounciness": 2})", "bounciness must be from 0 to 1"},
      {R"({"type": "EdgeCollider2D", "points": [[0, 0]]})", "at least two points"},
      {R"({"type": "CapsuleCollider2D", "direction": "Diagonal"})", "Vertical, Horizontal"},
      {R"({"type": "ContactProbe", "mask": ["Lava"]})", "no layer named \"Lava\""},
  };
  for (const Case& c : cases) {
    std::string error;
    Object* o =
        h.LoadLayout(std::string(R"({"name": "X", "components": [)") + c.component + "]}", &error);
    EXPECT_EQ(o, nullptr) << c.component;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::string error;
  // An unknown layer on the object itself is refused just like one in a component's mask.
  EXPECT_EQ(h.LoadLayout(R"({"name": "X", "layer": "Lava"})", &error), nullptr);
}

TEST_F(PhysicsTest, TheDebugDrawOutlinesEveryColliderPartInItsKindsColour) {
  // The drawing component sits on the root, yet it must outline the colliders of the children. No
  // step runs before Draw, so freshly loaded colliders have to be drawable.
  Object* root =
      Load(R"({"name": "Level", "components": [{"type": "PhysicsDebugDraw"}], "children": [
    {"name": "Wall", "components": [{"type": "BoxCollider2D"}]},
    {"name": "Coin", "components": [{"type": "CircleCollider2D", "isTrigger": true}]},
    {"name": "Hero", "components": [{"type": "Rigidbody2D"}, {"type": "CapsuleCollider2D"}]}]})");
  DrawList list;
  root->GetComponent<PhysicsDebugDraw>()->Draw(list);
  int blue = 0, yellow = 0, green = 0;
  for (const DrawItem& item : list.items()) {
    EXPECT_EQ(item.space, DrawSpace::World);
    // Each comparison adds 0 or 1. Blue marks a solid collider without a body, yellow a trigger,
    // and green a collider on a body.
    blue += item.color == Color{0.3f, 0.6f, 1, 1};
    yellow += item.color == Color{1, 0.85f, 0.1f, 1};
    green += item.color == Color{0.2f, 1, 0.3f, 1};
  }
  EXPECT_EQ(blue, 4);            // the wall's four sides
  EXPECT_EQ(yellow, 24);         // the coin's circle
  EXPECT_EQ(green, 4 + 2 * 24);  // the capsule's box and two caps
}

}  // namespace kivo::test
