// Rows that a scroll view's mask clips away wholly are passed by when drawing, and parts of
// pictures drawn smaller than they are come from copies kept at their drawn size: the picture
// is the one a fresh renderer draws walking every row, after each kind of change that can
// bring a part of a row into view.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/render/offscreen.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_mask.h"
#include "tests/engine/ui/ui_fixture.h"

namespace kivo::ui::test {
namespace {

class ClipPassTest : public UiTest {
 protected:
  ClipPassTest() {
    Object* view = Rect(canvas, "Viewport", {0, 0}, {1, 1}, {0, 0}, {-200, -1600});
    view->AddComponent<RectMask>();
    content = Rect(view, "Content", {0, 1}, {1, 1}, {0, 0}, {0, 6000}, {0.5f, 1});
    auto* group = content->AddComponent<VerticalLayoutGroup>();
    group->spacing = 20;
    group->childControlHeight = group->childForceExpandHeight = false;
    for (int i = 0; i < 30; ++i) {
      Object* row = Rect(content, "Row" + std::to_string(i), {0, 1}, {0, 1}, {0, 0}, {1000, 180});
      row->AddComponent<Image>()->color =
          StyleColor(kivo::Color{0.2f + 0.02f * i, 0.4f, 0.8f - 0.02f * i, 1});
      Object* badge = Rect(row, "Badge", {0, 0}, {0, 0}, {120, 90}, {160, 120});
      badge->AddComponent<Image>()->color =
          StyleColor(kivo::Color{0.95f, 0.3f + 0.02f * i, 0.1f + 0.03f * i, 1});
      Object* name = Rect(row, "Name", {0, 0}, {1, 1}, {100, 0}, {-200, 0});
      name->AddComponent<Label>()->text = "Row number " + std::to_string(i);
      rows.push_back(row);
    }
    h.Step();
  }
  ~ClipPassTest() override { HiddenSubtree() = &HiddenByClip; }

  // The frame as drawn, and as drawn walking every row by a renderer that has kept nothing
  // (no texture, no part at its drawn size) from earlier frames.
  std::pair<ImageData, ImageData> Draw() {
    h.Step();
    target.Render(world());  // the sizes of this frame seen once, kept from the next draw on
    auto passing = target.Render(world());
    copies += target.renderer()->stats().smallerCopies;
    HiddenSubtree() = nullptr;
    auto walking = RenderToImage(world(), 450, 800);
    HiddenSubtree() = &HiddenByClip;
    EXPECT_TRUE(passing && walking);
    return {passing.value_or(ImageData{}), walking.value_or(ImageData{})};
  }

  OffscreenRenderer target{450, 800};
  int copies = 0;  // parts of pictures kept at their drawn size
  Object* content = nullptr;
  std::vector<Object*> rows;
};

TEST_F(ClipPassTest, RowsOutsideTheViewArePassedByAndThePictureStaysTheSame) {
  // The view shows rows 0 to 4; rows 5 and on are below it.
  Object* below = rows[6];
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"as built", [] {}},
      {"a badge of a row below the view grown into it",
       [&] {
         below->Find("Badge")->SetLocalScale({4, 9});
       }},
      {"a badge of a row below the view turned into it",
       [&] {
         Object* badge = rows[7]->Find("Badge");
         badge->SetLocalScale({1, 1});
         RectOf(*badge).sizeDelta = {1400, 60};
         badge->SetLocalRotation(70);
       }},
      {"a badge of a row below the view moved up into it",
       [&] {
         RectOf(*rows[8]->Find("Badge")).anchoredPosition = {300, 820};
       }},
      {"the list scrolled",
       [&] {
         RectOf(*content).anchoredPosition += Vec2{0, 733};
       }},
      {"a row's name made longer",
       [&] { rows[5]->Find("Name")->GetComponent<Label>()->text = "A much longer row name"; }},
  };
  ImageData before;
  for (const auto& [what, change] : changes) {
    change();
    auto [passing, walking] = Draw();
    EXPECT_TRUE(passing.rgba == walking.rgba) << what;
    EXPECT_FALSE(passing.rgba == before.rgba) << what << " changed nothing on screen";
    before = passing;
  }
  // The texts, drawn at a third of their size, came from such copies.
  EXPECT_GT(copies, 0);
}

}  // namespace
}  // namespace kivo::ui::test
