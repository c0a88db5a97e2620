/*
 * Compares the results of the layout pass with rects worked out by hand. The placement tests build
 * children under the fixture's canvas, run UpdateLayout and read ScreenRect; two others drive a
 * whole frame with Step, because they check when layout happens within it. Coordinates grow
 * upwards from the lower-left corner, so stacking from the top subtracts from the parent's height.
 */
#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "tests/engine/ui/ui_fixture.h"

namespace kivo::ui::test {
namespace {

class RectLayoutTest : public UiTest {};

TEST_F(RectLayoutTest, AnchorsPivotsAndSizesPlaceTheRectInItsParent) {
  // Size is added to the span between the anchors, and position moves the pivot away from its
  // place in that span. In "offset from anchors" the anchors span 250 to 750 across and 0 to 400
  // up, so a zero size gives 500 x 400, and the corner lands at 100 + 250 + 30 = 380 and 200 + 0 +
  // 40 = 240.
  struct Case {
    const char* name;
    Vec2 anchorMin, anchorMax, position, size, pivot;
    kivo::Rect expected;  // canvas units
  };
  // The parent is 1000 x 800 with its bottom-left corner at (100, 200).
  const Case cases[] = {
      {"centred", {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}, {.5f, .5f}, {500, 550, 200, 100}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {0, 0},
       {-40, -20},
       {.5f, .5f},
       {120, 210, 960, 780}},
      {"top-left corner", {0, 1}, {0, 1}, {10, -20}, {100, 50}, {0, 1}, {110, 930, 100, 50}},
      {"bottom-right corner", {1, 0}, {1, 0}, {-10, 10}, {50, 50}, {1, 0}, {1040, 210, 50, 50}},
      {"top bar", {0, 1}, {1, 1}, {0, 0}, {0, 100}, {.5f, 1}, {100, 900, 1000, 100}},
      {"pivot at a corner",
       {.5f, .5f},
       {.5f, .5f},
       {0, 0},
       {100, 100},
       {1, 1},
       {500, 500, 100, 100}},
      {"offset from anchors",
       {.25f, 0},
       {.75f, .5f},
       {30, 40},
       {0, 0},
       {.5f, .5f},
       {380, 240, 500, 400}},
  };
  Object* parent = Rect(canvas, "Parent", {0, 0}, {0, 0}, {100, 200}, {1000, 800}, {0, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rects of earlier cases stay under the parent. It has no layout group, so they do not shift
    // one another.
    Object* o = Rect(parent, c.name, c.anchorMin, c.anchorMax, c.position, c.size, c.pivot);
    UpdateLayout(world());
    ExpectRect(ScreenRect(*o), c.expected);
  }
  ExpectRect(ScreenRect(*canvas), {0, 0, 1440, 2560});
  // The object's place follows from the rect: the pivot's point in the parent's space.
  Object* centred = parent->Find("centred");
  // The parent's pivot is its lower-left corner, so the half-way anchors give 1000 / 2 and 800 /
  // 2, without the parent's own offset.
  EXPECT_EQ(centred->localPosition(), (Vec2{500, 400}));
}

TEST_F(RectLayoutTest, VerticalGroupStacksChildrenFromTheTopWithPaddingAndSpacing) {
  Object* list = Rect(canvas, "List", {0, 0}, {0, 0}, {0, 0}, {600, 1000}, {0, 0});
  auto* group = list->AddComponent<VerticalLayoutGroup>();
  // Left, right, top, bottom: the sides leave 600 - 10 - 20 = 570 for the rows, and the first row
  // starts 30 below the top.
  group->padding = {10, 20, 30, 40};
  group->spacing = 5;
  group->childForceExpandHeight = false;
  for (float height : {100.f, 200.f}) {
    Object* row = Rect(list, "Row", {.5f, .5f}, {.5f, .5f}, {}, {10, 10});
    // The preferred height decides the row's height in place of the 10 units its rect was made
    // with.
    row->AddComponent<LayoutElement>()->preferredHeight = height;
  }
  UpdateLayout(world());
  ExpectRect(ScreenRect(*list->GetChild(0)), {10, 1000 - 30 - 100, 570, 100});
  ExpectRect(ScreenRect(*list->GetChild(1)), {10, 1000 - 30 - 100 - 5 - 200, 570, 200});

  // Forced expansion shares the free height between the rows.
  group->childForceExpandHeight = true;
  UpdateLayout(world());
  // Top and bottom padding take 70, the one gap 5 and the rows 300, which leaves 625. Half of it
  // makes the first row 412.5 high.
  float free = 1000 - 70 - 5 - 300;
  EXPECT_NEAR(ScreenRect(*list->GetChild(0)).height, 100 + free / 2, 0.01f);
}

TEST_F(RectLayoutTest, HorizontalGroupAlignsUncontrolledChildrenAsABlock) {
  Object* row = Rect(canvas, "Row", {0, 0}, {0, 0}, {0, 0}, {1000, 300}, {0, 0});
  auto* group = row->AddComponent<HorizontalLayoutGroup>();
  group->spacing = 10;
  // With control and expansion off, the children keep their own sizes and are just positioned. The
  // block is 100 + 10 + 200 = 310 wide, so it starts at (1000 - 310) / 2 = 345, and each child is
  // centred in the height by itself.
  group->childControlWidth = group->childControlHeight = false;
  group->childForceExpandWidth = group->childForceExpandHeight = false;
  group->childAlignment = TextAnchor::MiddleCenter;
  Rect(row, "A", {.5f, .5f}, {.5f, .5f}, {}, {100, 50});
  Rect(row, "B", {.5f, .5f}, {.5f, .5f}, {}, {200, 80});
  UpdateLayout(world());
  ExpectRect(ScreenRect(*row->Find("A")), {345, 125, 100, 50});
  ExpectRect(ScreenRect(*row->Find("B")), {455, 110, 200, 80});
}

TEST_F(RectLayoutTest, GridFillsRowsOfAFixedColumnCount) {
  Object* grid = Rect(canvas, "Grid", {0, 0}, {0, 0}, {0, 0}, {500, 500}, {0, 0});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 100};
  g->spacing = {10, 10};
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 3;
  for (int i = 0; i < 5; ++i) Rect(grid, "Cell", {0, 0}, {0, 0}, {}, {1, 1});
  UpdateLayout(world());
  // Index 2 ends the first row at x = 2 * 110; index 4 is the second cell of the second row, at x
  // = 110 and y = 500 - 210.
  ExpectRect(ScreenRect(*grid->GetChild(2)), {220, 400, 100, 100});
  ExpectRect(ScreenRect(*grid->GetChild(4)), {110, 290, 100, 100});
  float min, pref, flex;
  // Axis 1 is the vertical one: five cells in three columns make two rows, 100 + 10 + 100 high.
  GetLayoutSizes(*grid, 1, min, pref, flex);
  EXPECT_FLOAT_EQ(pref, 210);
}

TEST_F(RectLayoutTest, ContentSizeFitterTakesItsGroupsHeightBeforeDidLayout) {
  Object* content = Rect(canvas, "Content", {0, 1}, {1, 1}, {0, 0}, {0, 0}, {.5f, 1});
  auto* group = content->AddComponent<VerticalLayoutGroup>();
  group->spacing = 10;
  group->childForceExpandHeight = false;
  content->AddComponent<ContentSizeFitter>()->verticalFit =
      ContentSizeFitter::FitMode::PreferredSize;
  for (int i = 0; i < 3; ++i)
    Rect(content, "Row", {0, 0}, {0, 0}, {}, {0, 0})
        ->AddComponent<LayoutElement>()
        ->preferredHeight = 100;
  // No height can be -1, so the check below also fails if the listener did not run.
  float seen = -1;
  canvas->GetComponent<Canvas>()->didLayout.AddListener([&] { seen = RectOf(*content).size().y; });
  h.Step();
  // Three rows of 100 and two gaps of 10. The listener has to see the fitted height, not the zero
  // the rect began with.
  EXPECT_FLOAT_EQ(seen, 320);
  ExpectRect(ScreenRect(*content), {0, 2560 - 320, 1440, 320});
}

TEST_F(RectLayoutTest, LabelPrefersTheWidthOfItsTextAndWrapsToItsRect) {
  Object* o = Rect(canvas, "Text", {0, 0}, {0, 0}, {}, {300, 100});
  auto* label = o->AddComponent<Label>();
  label->fontSize = 40;
  label->wrapping = true;
  label->text = "short";
  float shortWidth = PreferredSize(*o, 0);
  label->text = "a much longer line of words";
  float longWidth = PreferredSize(*o, 0);
  EXPECT_GT(shortWidth, 0);
  EXPECT_GT(longWidth, shortWidth);
  // The height of wrapped text depends on the width it gets, so the rect is laid out before the
  // height is asked for.
  UpdateLayout(world());
  // Wrapped to 300 units the long text takes more than one line.
  EXPECT_GT(PreferredSize(*o, 1), label->PreferredSize(0).y * 1.5f);
  auto image = label->Rendered();
  ASSERT_TRUE(image);
  EXPECT_LE(image->width, 300);
}

// A frame with a press lays out in the input phase; changes made in Update must still be
// laid out before the frame draws.
class Grower : public Component {
  KIVO_COMPONENT(Grower)
 public:
  // Adds a fixed step each time, so the final width tells how many updates ran.
  void Update() override { RectOf(object()).sizeDelta.x += 100; }
};

TEST_F(RectLayoutTest, ChangesMadeAfterAPressAreLaidOutBeforeTheFrameEnds) {
  Object* o = Panel(canvas, "Bar", {0, 0}, {100, 100});
  o->AddComponent<Grower>();
  // The point lies inside the bar, which covers 0 to 100 on both axes.
  world().input().PointerDown(0, {50, 50});
  h.Step();
  // The starting 100 plus one update's 100.
  EXPECT_FLOAT_EQ(RectOf(*o).rect().width, 200);
}

}  // namespace
}  // namespace kivo::ui::test
