// Laying out only what changed gives the rects a full pass gives, for every layout under
// assets/, as built and after each kind of change code makes between frames.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "engine/runtime/layout.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_pass.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "tests/support/harness.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

// What a pass settles for one object: its rect and its local position. Both are kept, as two
// passes could agree on a size and still put the object in different places.
struct Placed {
  Rect rect;
  Vec2 position;
};

// Depth first, each object before its children. The child count is read anew at each step, not
// stored before the loop.
void Walk(Object& o, const std::function<void(Object&)>& fn) {
  fn(o);
  for (size_t i = 0; i < o.childCount(); ++i) Walk(*o.GetChild(i), fn);
}

// The sibling index is part of the key because siblings may share a name: two rows called alike
// under one parent end in #0 and #1 and don't overwrite each other. Objects that are inactive in
// the hierarchy or have no RectTransform are left out.
std::map<std::string, Placed> Snapshot(const std::vector<Object*>& roots) {
  std::map<std::string, Placed> out;
  for (Object* root : roots)
    Walk(*root, [&](Object& o) {
      if (auto* rt = o.GetComponent<ui::RectTransform>(); rt && o.activeInHierarchy())
        out[o.Path() + "#" + std::to_string(o.SiblingIndex())] = {rt->rect(), o.localPosition()};
    });
  return out;
}

// Goes by the full pass's entries; an object that only one snapshot has is passed over, so this
// compares places and not which objects exist. An empty result means the two agree.
std::string Differences(const std::map<std::string, Placed>& dirty,
                        const std::map<std::string, Placed>& full) {
  // The tolerance grows with the full pass's value but never falls below 0.001: at 1000 a gap of 1
  // still passes, at 0.5 a gap of 0.001. A NaN on either side compares false and so counts as a
  // difference.
  auto near = [](float a, float b) {
    return std::fabs(a - b) <= 1e-3f * std::max(1.f, std::fabs(b));
  };
  std::ostringstream out;
  int shown = 0;
  for (auto& [path, f] : full) {
    auto it = dirty.find(path);
    if (it == dirty.end()) continue;
    const Placed& d = it->second;
    bool same = near(d.rect.x, f.rect.x) && near(d.rect.y, f.rect.y) &&
                near(d.rect.width, f.rect.width) && near(d.rect.height, f.rect.height) &&
                near(d.position.x, f.position.x) && near(d.position.y, f.position.y);
    // The order of the two tests matters: the counter moves only on a difference, so up to five
    // differing objects are written for each comparison, however many matching ones come between.
    if (!same && shown++ < 5)
      out << "  " << path << ": dirty " << d.rect.x << "," << d.rect.y << " " << d.rect.width << "x"
          << d.rect.height << " at " << d.position.x << "," << d.position.y << "; full " << f.rect.x
          << "," << f.rect.y << " " << f.rect.width << "x" << f.rect.height << " at "
          << f.position.x << "," << f.position.y << "\n";
  }
  return out.str();
}

// Each change is made the way code makes it: fields written directly, objects switched,
// added and destroyed, a list scrolled.
using Change = std::function<void(Harness&, std::vector<Object*>&)>;

// The components are gathered into a list before the caller changes anything, so a change can add
// or destroy objects while it loops over the result.
template <class T>
std::vector<T*> All(const std::vector<Object*>& roots) {
  std::vector<T*> out;
  for (Object* r : roots)
    for (T* t : r->GetComponentsInChildren<T>()) out.push_back(t);
  return out;
}

// Built once and run in this order on each layout with no reset between, so a change works on the
// tree the earlier ones left behind. The index tests pick a part of the components (i % 3 == 1
// takes 1, 4, 7), which leaves untouched rects next to changed ones: the mix that laying out only
// what changed has to get right.
const std::vector<std::pair<std::string, Change>>& Changes() {
  static const std::vector<std::pair<std::string, Change>> changes = {
      {"texts",
       [](Harness&, std::vector<Object*>& roots) {
         int i = 0;
         for (auto* l : All<ui::Label>(roots))
           if (i++ % 2 == 0) l->text += " and a few more words to wrap";
       }},
      {"sizes",
       [](Harness&, std::vector<Object*>& roots) {
         int i = 0;
         for (auto* rt : All<ui::RectTransform>(roots))
           if (i++ % 3 == 1) rt->sizeDelta += Vec2{13, 27};
       }},
      {"anchors",
       [](Harness&, std::vector<Object*>& roots) {
         // The index goes up before the canvas test, so a canvas that is skipped still uses up its
         // number.
         int i = 0;
         for (auto* rt : All<ui::RectTransform>(roots))
           if (i++ % 4 == 2 && !rt->object().GetComponent<ui::Canvas>()) {
             rt->anchorMin = {0.1f, 0.2f};
             rt->anchorMax = {0.9f, 0.8f};
           }
       }},
      {"activation",
       [](Harness&, std::vector<Object*>& roots) {
         int i = 0;
         std::vector<Object*> objects;
         for (auto* rt : All<ui::RectTransform>(roots)) objects.push_back(&rt->object());
         // An object without a parent stays active: with a root switched off, its whole tree would
         // drop out of the snapshots and nothing of it would be compared any more, in this change
         // or the later ones.
         for (Object* o : objects)
           if (i++ % 5 == 3 && o->parent()) o->SetActive(false);
       }},
      {"children added",
       [](Harness& h, std::vector<Object*>& roots) {
         for (auto* g : All<ui::LayoutGroup>(roots)) {
           Object* child = h.world().CreateObject("Added", &g->object());
           ui::RectOf(*child).sizeDelta = {210, 90};
           child->AddComponent<ui::Label>()->text = "A new row";
         }
       }},
      {"children removed",
       [](Harness& h, std::vector<Object*>& roots) {
         // A group with a single child is left alone, so this change doesn't empty a group.
         for (auto* g : All<ui::LayoutGroup>(roots))
           if (g->object().childCount() > 1)
             h.world().Destroy(g->object().GetChild(g->object().childCount() - 1));
       }},
      {"scrolling",
       [](Harness&, std::vector<Object*>& roots) {
         // A scroll rect whose content is not set is passed over.
         for (auto* s : All<ui::ScrollRect>(roots))
           if (auto* c = s->content.Get()) c->anchoredPosition += Vec2{0, 120};
       }},
      // Places are written through the object, not the rect: a pass puts them back.
      {"places set by code",
       [](Harness&, std::vector<Object*>& roots) {
         int i = 0;
         for (auto* rt : All<ui::RectTransform>(roots))
           if (i++ % 3 == 2)
             rt->object().SetLocalPosition(rt->object().localPosition() + Vec2{5, 7});
       }},
      {"a size written and put back",
       [](Harness&, std::vector<Object*>& roots) {
         // Both writes fall between two frames and the last one restores the old value. Whether or
         // not the rect is laid out again for it, the result must be that of a full pass.
         for (auto* rt : All<ui::RectTransform>(roots)) {
           Vec2 size = rt->sizeDelta;
           rt->sizeDelta = size + Vec2{40, 40};
           rt->sizeDelta = size;
         }
       }},
  };
  return changes;
}

TEST(LayoutPass, OnlyWhatChangedIsLaidOutAndEveryLayoutGetsTheRectsOfAFullPass) {
  std::string failures;
  // One world for all: game code keeps class-wide handles that must not outlive their world.
  Harness h;
  for (const char* folder : {"scenes", "prefabs"}) {
    fs::path dir = fs::path(KIVO_ASSETS_DIR) / folder;
    if (!fs::exists(dir)) continue;
    for (auto& entry : fs::recursive_directory_iterator(dir)) {
      if (entry.path().extension() != ".json" || entry.path().filename() == "build_order.json")
        continue;
      std::string rel = fs::relative(entry.path(), KIVO_ASSETS_DIR).string();
      std::string error;
      const nlohmann::json* doc = h.world().layouts().File(rel, error);
      // A file that can't be read gives no document and then no tree, so both kinds of failure
      // meet in the one test below.
      auto tree = doc ? h.world().layouts().BuildFromText(doc->dump(), rel, error) : std::nullopt;
      if (!tree) continue;  // the loading test names it
      std::vector<Object*> roots;
      // A template is put under a canvas made for it, and that canvas becomes the only root: the
      // snapshots and the clean-up below then cover the canvas and the template together. A
      // scene's own roots go in without a parent.
      if (std::string(folder) == "prefabs") {
        Object* canvas = h.world().CreateObject("Canvas");
        ui::RectOf(*canvas);
        canvas->AddComponent<ui::Canvas>();
        h.world().layouts().Attach(std::move(*tree), canvas);
        roots.push_back(canvas);
      } else {
        roots = h.world().layouts().Attach(std::move(*tree), nullptr);
      }
      // The order is essential: the full pass overwrites the rects, so the snapshot of the partial
      // one must be taken before it. The full pass also means that each change starts from
      // complete rects, so an error is reported under the change that caused it.
      auto compare = [&](const std::string& after) {
        ui::EnsureLayout(h.world());
        auto dirty = Snapshot(roots);
        ui::UpdateLayout(h.world());
        std::string diff = Differences(dirty, Snapshot(roots));
        if (!diff.empty()) failures += rel + " after " + after + ":\n" + diff;
      };
      h.Step();
      compare("its first frame");
      h.Step();
      compare("a frame without changes");
      for (auto& [name, change] : Changes()) {
        change(h, roots);
        h.Step();
        compare(name);
      }
      // The objects go, and a frame runs, before the next file is attached, since the files share
      // one world.
      for (Object* root : roots) h.world().Destroy(root);
      h.Step();
    }
  }
  EXPECT_TRUE(failures.empty()) << failures;
}

// A frame in which nothing changed lays nothing out; a change to one text does.
TEST(LayoutPass, AFrameWithoutChangesLaysNothingOut) {
  Harness h;
  ui::Install(h.world());
  Object* canvas = h.LoadLayout(R"({"roots": [{"name": "Canvas",
    "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
    "children": [{"name": "Column", "components": [{"type": "RectTransform"},
        {"type": "VerticalLayoutGroup"}, {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}],
      "children": [{"name": "Title", "components": [{"type": "RectTransform"},
          {"type": "Label", "text": "Rooms"}]}]}]}]})");
  ASSERT_NE(canvas, nullptr);
  int passes = 0;
  canvas->GetComponent<ui::Canvas>()->didLayout.AddListener([&] { ++passes; });
  // Two frames but one pass: the first lays out the new canvas, the second finds nothing to do.
  h.Step();
  h.Step();
  EXPECT_EQ(passes, 1);
  canvas->Find("Column/Title")->GetComponent<ui::Label>()->text = "Rooms\nand more rooms";
  h.Step();
  EXPECT_EQ(passes, 2);
  // Only the place changes here, no size or text, and that still costs one pass. The frame after
  // it adds none.
  ui::RectOf(*canvas->Find("Column")).anchoredPosition = {0, 30};
  h.Step();
  EXPECT_EQ(passes, 3);
  h.Step();
  EXPECT_EQ(passes, 3);
}

// After each pass, writes the size of a rect in another canvas.
class SizesAnother : public Component, public ui::LayoutListener {
  KIVO_COMPONENT(SizesAnother)
 public:
  // While this is null the listener writes nothing.
  ui::RectTransform* target = nullptr;
  float width = 0;
  // A plain write to the field with no call to mark the other canvas, so the layout check has to
  // notice it by itself.
  void DidLayout() override {
    if (target) target->sizeDelta.x = width;
  }
};

// What one canvas's pass or its listeners write into another canvas is laid out in the same
// frame's check, and a rect of one canvas changed leaves the others' rects standing.
TEST(LayoutPass, ACanvasSeesWhatAnotherCanvasWroteInTheSameFrame) {
  Harness h;
  ui::Install(h.world());
  // Fill is anchored to the corners of Bar with no size of its own, so its width is Bar's: 300 as
  // loaded. The checks read Fill because Bar's sizeDelta holds the written number even when no
  // layout has run, while Fill follows only after a pass.
  auto canvas = [&](const std::string& name) {
    return h.LoadLayout(R"({"roots": [{"name": ")" + name + R"(",
      "components": [{"type": "RectTransform"}, {"type": "Canvas"}],
      "children": [{"name": "Bar", "components": [
          {"type": "RectTransform", "sizeDelta": [300, 80]}, {"type": "Label", "text": "Bar"}],
        "children": [{"name": "Fill", "components": [{"type": "RectTransform",
            "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}]}]}]}]})");
  };
  // B is checked after A: A's listener writes into B during the check.
  Object* a = canvas("A");
  Object* b = canvas("B");
  ASSERT_TRUE(a && b);
  auto* writer = a->AddComponent<SizesAnother>();
  writer->target = &ui::RectOf(*b->Find("Bar"));
  h.Step();
  for (float width : {500.f, 640.f}) {
    writer->width = width;
    // Nothing in A has changed, so it is marked by hand: without a pass over A its listener
    // wouldn't run and B would not be written. Two different widths show that the second result is
    // not left over from the first.
    ui::MarkLayoutDirty(*a);
    h.Step();
    EXPECT_EQ(ui::RectOf(*b->Find("Bar/Fill")).rect().width, width);
    EXPECT_EQ(ui::RectOf(*a->Find("Bar/Fill")).rect().width, 300);
  }
  // The listener is silenced first, as the change to A's bar brings another pass over A that would
  // write into B again. B's 640 is then what the last round left.
  writer->target = nullptr;
  ui::RectOf(*a->Find("Bar")).sizeDelta = {120, 80};
  h.Step();
  EXPECT_EQ(ui::RectOf(*a->Find("Bar/Fill")).rect().width, 120);
  EXPECT_EQ(ui::RectOf(*b->Find("Bar/Fill")).rect().width, 640);
}

}  // namespace
}  // namespace kivo::test
