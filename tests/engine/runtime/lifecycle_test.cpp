/*
 * Drives a world frame by frame and checks the order of component callbacks, deferred destruction,
 * transforms, lookups and the clock. Probes append their callbacks to the shared list from
 * Calls(), which tests clear before the part they want to compare. Harness::Step runs one frame,
 * so callbacks that come before a step were made directly by creating or activating objects.
 * Destroyed objects leave at the end of such a frame.
 */
#include <gtest/gtest.h>

#include "tests/engine/runtime/probe.h"
#include "tests/support/harness.h"

namespace kivo::test {

// Makes the name "Probe" known to layouts. It stands in one source file rather than in probe.h,
// which several tests include.
KIVO_REGISTER_COMPONENT(Probe)

using Strings = std::vector<std::string>;

// On an active object Awake runs as soon as the component is added, and it would record the
// default label "p". The earlier state is put back rather than forcing true, so an object the
// caller switched off stays off and its probe stays silent.
static Probe* AddProbe(Object* o, std::string label) {
  // Set the label before Awake: build inactive, then activate.
  bool was = o->activeSelf();
  o->SetActive(false);
  auto* p = o->AddComponent<Probe>();
  p->label = std::move(label);
  o->SetActive(was);
  return p;
}

TEST(Lifecycle, OrderFromCreationToDestroy) {
  Harness h;
  Calls().clear();
  auto* o = h.world().CreateObject("A");
  AddProbe(o, "a");
  EXPECT_EQ(Calls(), (Strings{"a.Awake", "a.OnEnable"}));
  // Start waits for the first frame and comes just before the first Update, unlike Awake and
  // OnEnable, which have already run.
  h.Step();
  EXPECT_EQ(Calls(), (Strings{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
  Calls().clear();
  h.world().Destroy(o);
  EXPECT_NE(h.Find("A"), nullptr);  // still there until the frame ends
  h.Step();
  EXPECT_EQ(Calls(), (Strings{"a.OnDisable", "a.OnDestroy"}));
  EXPECT_EQ(h.Find("A"), nullptr);
}

TEST(Lifecycle, ActivationFollowsHierarchyOrder) {
  Harness h;
  Calls().clear();
  auto* root = h.world().CreateObject("Root");
  root->SetActive(false);
  auto* child = h.world().CreateObject("Child", root);
  auto* grandchild = h.world().CreateObject("Grand", child);
  AddProbe(root, "root");
  AddProbe(child, "child");
  AddProbe(grandchild, "grand");
  EXPECT_TRUE(Calls().empty());  // nothing awakes under an inactive parent
  root->SetActive(true);
  EXPECT_EQ(Calls(), (Strings{"root.Awake", "root.OnEnable", "child.Awake", "child.OnEnable",
                              "grand.Awake", "grand.OnEnable"}));
  Calls().clear();
  // Grand is disabled through its parent while its own flag stays true, which is why activeSelf
  // and activeInHierarchy differ below.
  child->SetActive(false);
  EXPECT_EQ(Calls(), (Strings{"child.OnDisable", "grand.OnDisable"}));
  EXPECT_FALSE(grandchild->activeInHierarchy());
  EXPECT_TRUE(grandchild->activeSelf());
  Calls().clear();
  h.Step();  // inactive ones neither start nor update
  EXPECT_EQ(Calls(), (Strings{"root.Start", "root.Update", "root.LateUpdate"}));
}

TEST(Lifecycle, DestroyDuringUpdateIsDeferredAndSafe) {
  Harness h;
  auto* a = h.world().CreateObject("A");
  auto* b = h.world().CreateObject("B");
  auto* pa = AddProbe(a, "a");
  auto* pb = AddProbe(b, "b");
  // A Ref tests false once its target is gone; the raw pointer pb would be left dangling.
  Ref<Probe> refB(pb);
  h.Step();
  Calls().clear();
  // a destroys itself and b, and creates a new object, all during the Update walk.
  pa->onUpdate = [&] {
    h.world().Destroy(a);
    h.world().Destroy(b);
    h.world().CreateObject("C");
  };
  // Once marked for destruction, b gets no Update and a gets no LateUpdate in the same frame.
  // Their OnDisable and OnDestroy follow when the frame ends.
  h.Step();
  EXPECT_EQ(Calls(),
            (Strings{"a.Update", "a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
  EXPECT_FALSE(refB);
  EXPECT_EQ(h.Find("A"), nullptr);
  EXPECT_NE(h.Find("C"), nullptr);
}

TEST(Lifecycle, TransformsComposeThroughParents) {
  Harness h;
  auto* parent = h.world().CreateObject("P");
  parent->SetLocalPosition({10, 0});
  parent->SetLocalRotation(90);
  parent->SetLocalScale({2, 2});
  auto* child = h.world().CreateObject("C", parent);
  child->SetLocalPosition({1, 0});
  // The parent's scale, rotation and position apply in that order: (1, 0) becomes (2, 0), turns 90
  // degrees to (0, 2), then moves to (10, 2).
  Vec2 p = child->Position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 2, 1e-4);
  // Passing true keeps the place in the world, so the inherited scale of 2 has to move into the
  // child's own scale.
  child->SetParent(nullptr, true);
  EXPECT_NEAR(child->Position().x, 10, 1e-4);
  EXPECT_NEAR(child->Position().y, 2, 1e-4);
  EXPECT_NEAR(child->localScale().x, 2, 1e-4);
  EXPECT_EQ(h.Find("C"), child);
}

TEST(Lifecycle, FindByPathTagAndType) {
  Harness h;
  auto* canvas = h.world().CreateObject("Canvas");
  auto* shop = h.world().CreateObject("Shop", canvas);
  auto* popup = h.world().CreateObject("ConfirmPopUp", shop);
  popup->SetTag("CoinsText");
  auto* other = h.world().CreateObject("Other", canvas);
  other->SetTag("CoinsText");
  AddProbe(popup, "x");
  EXPECT_EQ(h.Find("Canvas/Shop/ConfirmPopUp"), popup);
  EXPECT_EQ(h.Find("Canvas/Shop/Nope"), nullptr);
  EXPECT_EQ(h.world().FindAllWithTag("CoinsText").size(), 2u);
  EXPECT_EQ(h.world().FindObjectOfType<Probe>(), popup->GetComponent<Probe>());
  EXPECT_EQ(popup->Path(), "Canvas/Shop/ConfirmPopUp");
}

// Interfaces at different places inside different component classes.
struct Pressable {
  virtual ~Pressable() = default;
  int presses = 0;
};
struct Drawn {
  virtual ~Drawn() = default;
  // Takes up room so that Pressable lies at another offset in DrawnPressPart than in PressPart. A
  // cast that reused one offset for both classes would return a wrong pointer.
  double padding[3] = {};
};
class PlainPart : public Component {
  KIVO_COMPONENT(PlainPart)
};
class PressPart : public Component, public Pressable {
  KIVO_COMPONENT(PressPart)
};
class DrawnPressPart : public Component, public Drawn, public Pressable {
  KIVO_COMPONENT(DrawnPressPart)
};

TEST(Lifecycle, ComponentLookupsAnswerLikeDynamicCastOnEveryAsking) {
  Harness h;
  auto* o = h.world().CreateObject("Parts");
  std::vector<Component*> parts{o->AddComponent<PlainPart>(), o->AddComponent<PressPart>(),
                                o->AddComponent<DrawnPressPart>(), o->AddComponent<PressPart>()};
  // The second round repeats every question, so an answer remembered from the first is checked
  // against dynamic_cast too.
  for (int round = 0; round < 2; ++round)
    for (Component* c : parts) {
      EXPECT_EQ(CastComponent<Pressable>(c), dynamic_cast<Pressable*>(c));
      EXPECT_EQ(CastComponent<Drawn>(c), dynamic_cast<Drawn*>(c));
      EXPECT_EQ(CastComponent<PressPart>(c), dynamic_cast<PressPart*>(c));
    }
  EXPECT_EQ(CastComponent<Pressable>(nullptr), nullptr);
  EXPECT_EQ(o->GetComponent<Drawn>(), dynamic_cast<Drawn*>(parts[2]));
  // Both PressParts and the DrawnPressPart count; PlainPart has no such base. The search includes
  // the object it starts from.
  EXPECT_EQ(o->GetComponentsInChildren<Pressable>().size(), 3u);
}

TEST(Time, ScaleStopsGameTimeAndFixedStepsCatchUp) {
  Harness h;
  h.Step(0.05);  // first frame: 0.05 s, two fixed steps due (0.02, 0.04)
  EXPECT_NEAR(h.world().time().time, 0.05, 1e-6);
  EXPECT_NEAR(h.world().time().fixedTime, 0.04, 1e-6);
  h.world().time().timeScale = 0;
  // With the scale at 0 only unscaled time moves, 0.05 + 0.3 = 0.35, and no fixed step falls due.
  h.Step(0.3);
  EXPECT_NEAR(h.world().time().time, 0.05, 1e-6);
  EXPECT_NEAR(h.world().time().unscaledTime, 0.35, 1e-6);
  EXPECT_NEAR(h.world().time().fixedTime, 0.04, 1e-6);
  h.world().time().timeScale = 2;
  h.Step(0.1);  // 0.2 s of game time: ten more fixed steps
  // Game time is now 0.05 + 0.2 = 0.25, so fixed time stops at 0.24 and the remaining 0.01 waits
  // for a later frame.
  EXPECT_NEAR(h.world().time().fixedTime, 0.24, 1e-6);
  // A long stall is capped by the maximum frame time.
  h.world().time().timeScale = 1;
  h.Step(10);
  EXPECT_NEAR(h.world().time().unscaledDeltaTime, h.world().time().maximumDeltaTime, 1e-6);
}

class Fixed : public Component {
  KIVO_COMPONENT(Fixed)
 public:
  int steps = 0;
  float seenDelta = 0;
  void FixedUpdate() override {
    ++steps;
    // Inside FixedUpdate deltaTime is the fixed step, so 0.02 is seen here although the frames
    // last 0.05.
    seenDelta = world().time().deltaTime;
  }
};

TEST(Time, FixedUpdateRunsOncePerStep) {
  Harness h;
  auto* f = h.world().CreateObject("F")->AddComponent<Fixed>();
  // Twenty frames of 0.05 s each cover 2.5 fixed steps, so single frames run two or three, but the
  // total must be 1.0 / 0.02 = 50.
  h.Advance(1.0, 0.05);
  EXPECT_EQ(f->steps, 50);
  EXPECT_FLOAT_EQ(f->seenDelta, 0.02f);
}

}  // namespace kivo::test
