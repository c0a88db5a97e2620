/*
 * Drives buttons, scroll views, canvas groups, dropdowns, toggles and sliders with simulated
 * pointer input, and checks both the state they end in and the callbacks they raise. A test builds
 * its objects on the fixture's canvas, or loads a layout from JSON, hooks up listeners that count
 * or record, then presses, moves, releases or taps. Events, laid-out rectangles and tints are
 * compared after h.Step() has run a frame, while some setters are checked at once to show that
 * they need none. The listeners write into locals of the test, so these must outlive the last
 * event of the control.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_fixture.h"

namespace kivo::ui::test {
namespace {

class ControlsTest : public UiTest {
 protected:
  Button* MakeButton(Object* parent, const std::string& name, Vec2 pos, Vec2 size, int* clicks) {
    Object* o = Panel(parent, name, pos, size);
    auto* b = o->AddComponent<Button>();
    // Without a fade the tint reaches its state colour at once, so one frame is enough to compare
    // it exactly.
    b->colors.fadeDuration = 0;
    // The pointer is captured by value; the counter it points to belongs to the caller.
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // A 600 x 600 viewport at the origin whose content is 1800 high, anchored at the top.
  ScrollRect* MakeScroll() {
    Object* view = Panel(canvas, "Scroll", {0, 0}, {600, 600});
    view->AddComponent<RectMask>();
    // 1800 units of content in a 600 high view leave 1800 - 600 = 1200 units of travel, the number
    // behind the positions the scroll tests expect.
    Object* content = Rect(view, "Content", {0, 1}, {1, 1}, {0, 0}, {0, 1800}, {.5f, 1});
    auto* s = view->AddComponent<ScrollRect>();
    s->content.Reset(&RectOf(*content));
    // Vertical only, clamped and without inertia, the content stays where a drag or the wheel
    // leaves it, so its position can be compared as an exact number.
    s->horizontal = false;
    s->movementType = ScrollRect::MovementType::Clamped;
    s->inertia = false;
    return s;
  }
};

TEST_F(ControlsTest, ClickNeedsPressAndReleaseOverTheSameButton) {
  int clicks = 0;
  auto* button = MakeButton(canvas, "Button", {100, 100}, {400, 200}, &clicks);
  // The button spans x 100 to 500 and y 100 to 300, so the release 10 units away on both axes is
  // still over it.
  Press({200, 200});
  EXPECT_TRUE(button->IsPressed());
  Release({210, 190});
  EXPECT_EQ(clicks, 1);

  Press({200, 200});
  Release({900, 900});  // released elsewhere
  EXPECT_EQ(clicks, 1);

  // A press and release within one frame is still a tap.
  world().input().PointerDown(0, {150, 150});
  // No step runs between the two calls; the single one below has to handle both events.
  world().input().PointerUp(0, {150, 150});
  h.Step();
  EXPECT_EQ(clicks, 2);

  button->interactable = false;
  // Tap returns true although the button is off: it tells that the press reached the object, not
  // that the control acted on it. The click count shows the latter.
  EXPECT_TRUE(Tap(world(), button->object()));
  EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, DraggingAScrollViewCancelsThePressOnTheButtonUnderneath) {
  ScrollRect* scroll = MakeScroll();
  int clicks = 0;
  Object* content = &scroll->content->object();
  auto* button = MakeButton(content, "Row", {0, 0}, {600, 200}, &clicks);
  // Anchored and pivoted at the top left, the row covers y 400 to 600 of the view while the
  // content is unscrolled, so the press at y 500 hits it.
  auto& brt = RectOf(button->object());
  brt.anchorMin = brt.anchorMax = {0, 1};
  brt.pivot = {0, 1};
  h.Step();
  Press({300, 500});
  EXPECT_TRUE(button->IsPressed());
  MoveTo({300, 520});  // within the threshold: still a press
  EXPECT_TRUE(button->IsPressed());
  // 100 units from the press is past the threshold: the scroll view takes the pointer over, the
  // button drops its press, and the release clicks nothing.
  MoveTo({300, 600});
  EXPECT_FALSE(button->IsPressed());
  Release({300, 600});
  EXPECT_EQ(clicks, 0);
  // The whole 100 units count, also those spent within the threshold: 100 of 1200 leaves 1 -
  // 0.083, about 0.917.
  EXPECT_NEAR(scroll->verticalNormalizedPosition(), 1 - 100.f / 1200, 1e-4);
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 100);
}

TEST_F(ControlsTest, ScrollViewNormalizedPositionMovesTheContentAndReportsIt) {
  ScrollRect* scroll = MakeScroll();
  std::vector<Vec2> events;
  scroll->onValueChanged.AddListener([&](Vec2 p) { events.push_back(p); });
  h.Step();
  // 1 is the top and 0 the bottom, so the normalized value falls while anchoredPosition.y grows
  // from 0 to 1200.
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);  // top
  EXPECT_TRUE(events.empty());

  scroll->SetVerticalNormalizedPosition(0);
  // Read before any step: the setter moves the content itself, here by (1 - 0) * 1200.
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 1200);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  h.Step();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FLOAT_EQ(events[0].y, 0);

  scroll->SetVerticalNormalizedPosition(0.5f);
  h.Step();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FLOAT_EQ(events[1].y, 0.5f);
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 600);

  // The wheel moves it; a clamped view stops at the bottom end.
  world().input().Wheel({300, 300}, {0, -100});
  h.Step();
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0);
  EXPECT_EQ(events.size(), 3u);
  world().input().Wheel({300, 300}, {0, 1});  // one step towards the top
  h.Step();
  // A wheel step is scrollSensitivity units, and the offset shrinks towards the top, so it comes
  // off the 1200 of the bottom end.
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 1200 - scroll->scrollSensitivity);
  EXPECT_EQ(events.size(), 4u);
  scroll->SetVerticalNormalizedPosition(0);
  // This frame lets the event of the last setter go out, so that after the clear an idle frame
  // starts from an empty list.
  h.Step();
  events.clear();
  h.Step();
  EXPECT_TRUE(events.empty());  // no movement, no event
}

TEST_F(ControlsTest, ScrollViewClipsPressesAndVisibilityOfItsContent) {
  ScrollRect* scroll = MakeScroll();
  int clicks = 0;
  auto* far = MakeButton(&scroll->content->object(), "Far", {0, 0}, {600, 200}, &clicks);
  auto& rt = RectOf(far->object());
  rt.anchorMin = rt.anchorMax = {0, 1};
  rt.pivot = {0, 1};
  rt.anchoredPosition = {0, -1300};  // 700 units below the viewport
  h.Step();
  EXPECT_FALSE(IsVisible(far->object()));
  EXPECT_FALSE(Tap(world(), far->object()));
  // Drawn in hierarchy order, as the renderer does, a row outside the mask adds nothing.
  auto drawn = [&] {
    // A fresh list for each call, so the count is that of one pass: two items for the clip, and a
    // third when the image adds its own.
    DrawList list;
    scroll->object().GetComponent<RectMask>()->Draw(list);
    far->object().GetComponent<Image>()->Draw(list);
    // Closes the clip that Draw opened; the children's items have to come between the two.
    scroll->object().GetComponent<RectMask>()->DrawAfterChildren(list);
    return list.items().size();
  };
  EXPECT_EQ(drawn(), 2u);  // the clip's push and pop
  // Scrolled to the end, the view shows depths 1200 to 1800 of the content, and the row lies at
  // 1300 to 1500, wholly inside. Visibility is read without a step in between.
  scroll->SetVerticalNormalizedPosition(0);
  EXPECT_TRUE(IsVisible(far->object()));
  EXPECT_EQ(drawn(), 3u);
  EXPECT_TRUE(Tap(world(), far->object()));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, CanvasGroupsLetPressesThroughOrTurnControlsOff) {
  int clicks = 0;
  auto* under = MakeButton(canvas, "Under", {0, 0}, {500, 500}, &clicks);
  // Added later with the same rectangle, this panel lies in front of the button and takes its
  // presses.
  Object* over = Panel(canvas, "Over", {0, 0}, {500, 500});
  auto* group = over->AddComponent<CanvasGroup>();

  EXPECT_FALSE(Tap(world(), under->object()));  // covered
  EXPECT_TRUE(world().input().IsPointerOverUi({250, 250}));
  EXPECT_FALSE(world().input().IsPointerOverUi({800, 800}));

  // The cover keeps its place and its image; the flag alone lets the same tap through to the
  // button.
  group->blocksRaycasts = false;
  EXPECT_TRUE(Tap(world(), under->object()));
  EXPECT_EQ(clicks, 1);

  // A group on the button's own object turns it off while button->interactable stays true. The tap
  // still arrives, the count stays at 1, and a frame later the button shows its disabled state and
  // tint.
  auto* own = under->object().AddComponent<CanvasGroup>();
  own->interactable = false;
  EXPECT_TRUE(Tap(world(), under->object()));
  EXPECT_EQ(clicks, 1);
  h.Step();
  EXPECT_EQ(under->CurrentState(), Selectable::State::Disabled);
  EXPECT_EQ(under->object().GetComponent<Image>()->tint, under->colors.disabledColor);

  own->interactable = true;
  // At alpha 0 the object counts as not visible although it is still active.
  own->alpha = 0;
  EXPECT_FALSE(IsVisible(under->object()));
}

TEST_F(ControlsTest, DropdownChoiceSetsValueCaptionAndEvent) {
  Object* o = Panel(canvas, "Dropdown", {100, 1000}, {800, 150});
  Object* caption = Rect(o, "Label", {0, 0}, {1, 1}, {}, {});
  auto* captionLabel = caption->AddComponent<Label>();
  // The caption fills the control and lies in front of it, so it is kept out of ray casts.
  captionLabel->raycastTarget = false;
  // Anchored to the control's bottom edge with the pivot at its own top, the template hangs below
  // the control.
  Object* tmpl = Rect(o, "Template", {0, 0}, {1, 0}, {0, 0}, {0, 600}, {.5f, 1});
  tmpl->AddComponent<Image>();
  auto* dd = o->AddComponent<Dropdown>();
  dd->listTemplate.Reset(tmpl);
  dd->captionText.Reset(captionLabel);
  dd->itemHeight = 150;
  dd->AddOptions({"Tunis", "Sfax", "Sousse"});
  tmpl->SetActive(false);
  std::vector<int> chosen;
  dd->onValueChanged.AddListener([&](int v) { chosen.push_back(v); });
  h.Step();
  EXPECT_EQ(captionLabel->text, "Tunis");

  ASSERT_TRUE(Tap(world(), *o));
  ASSERT_TRUE(dd->IsExpanded());
  ASSERT_EQ(dd->items().size(), 3u);
  // The opened list is laid out before its rectangles are read. The first item is 150 high and its
  // top meets the control's bottom edge at 1000, so its own y is near 850.
  h.Step();
  // The list opens below the control, above everything else.
  EXPECT_NEAR(ScreenRect(*dd->items()[0]).y + 150, 1000, 0.5f);
  ASSERT_TRUE(Tap(world(), *dd->items()[2]));
  EXPECT_EQ(chosen, std::vector<int>{2});
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(captionLabel->text, "Sousse");
  EXPECT_FALSE(dd->IsExpanded());
  EXPECT_FALSE(tmpl->activeSelf());
  EXPECT_EQ(tmpl->parent(), o);

  // A press outside the open list closes it without a choice.
  ASSERT_TRUE(Tap(world(), *o));
  h.Step();
  Press({1300, 100});
  Release({1300, 100});
  EXPECT_FALSE(dd->IsExpanded());
  // Changes value and caption but raises no event, so chosen still holds the single 2 from the
  // tap.
  dd->SetValueWithoutNotify(0);
  EXPECT_EQ(captionLabel->text, "Tunis");
  EXPECT_EQ(chosen, std::vector<int>{2});
}

TEST_F(ControlsTest, ToggleGroupKeepsOneToggleOn) {
  auto* groupObject = Rect(canvas, "Group", {0, 0}, {0, 0}, {}, {});
  auto* group = groupObject->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<std::pair<int, bool>> events;
  for (int i = 0; i < 3; ++i) {
    Object* o = Panel(canvas, "Toggle" + std::to_string(i), {i * 200.f, 0}, {150, 150});
    Object* tick = Rect(o, "Tick", {0, 0}, {1, 1}, {}, {});
    tick->AddComponent<Image>()->raycastTarget = false;
    auto* t = o->AddComponent<Toggle>();
    t->graphic.Reset(tick->GetComponent<Image>());
    // Set silently and before the listener is added, so the starting state leaves no entry in
    // events.
    t->SetIsOnWithoutNotify(i == 0);
    t->SetGroup(group);
    // i is captured by value, as each listener has to report its own toggle after the loop has
    // ended.
    t->onValueChanged.AddListener([&events, i](bool on) { events.emplace_back(i, on); });
    toggles.push_back(t);
  }
  h.Step();
  ASSERT_TRUE(Tap(world(), toggles[2]->object()));
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_TRUE(toggles[2]->isOn());
  // The check mark of a toggle that is off is hidden.
  EXPECT_FALSE(IsVisible(*toggles[0]->object().Find("Tick")));
  EXPECT_TRUE(IsVisible(*toggles[2]->object().Find("Tick")));
  // The others turn off first, then the toggle that was pressed reports.
  EXPECT_EQ(events, (std::vector<std::pair<int, bool>>{{0, false}, {2, true}}));
  ASSERT_TRUE(Tap(world(), toggles[2]->object()));  // the last one on stays on
  EXPECT_TRUE(toggles[2]->isOn());
  // The refused switch-off raises no event either.
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(ControlsTest, SliderFollowsThePointerInWholeNumbers) {
  Object* o = Panel(canvas, "Slider", {100, 100}, {1000, 100});
  Object* area = Rect(o, "Fill Area", {0, 0}, {1, 1}, {}, {});
  Object* fill = Rect(area, "Fill", {0, 0}, {0, 1}, {}, {});
  auto* slider = o->AddComponent<Slider>();
  slider->fillRect.Reset(&RectOf(*fill));
  slider->minValue = 0;
  slider->maxValue = 10;
  slider->wholeNumbers = true;
  std::vector<float> values;
  slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
  h.Step();
  // The track starts at x 100 and is 1000 wide for a range of 10: 320 units in is 3.2, rounded to
  // 3, and 780 units is 7.8, rounded to 8. The release at the same place adds no third event.
  Press({100 + 320, 150});
  MoveTo({100 + 780, 150});
  Release({100 + 780, 150});
  EXPECT_EQ(values, (std::vector<float>{3, 8}));
  // Value 8 of 10 fills 0.8 of the 1000 units.
  EXPECT_NEAR(ScreenRect(*fill).width, 800, 0.01f);
}

TEST_F(ControlsTest, LayoutFilesReadStyleColoursAndRefuseMissingAssets) {
  std::string error;
  // A target is an object path and a component type joined by '#'. The button binds one operation
  // on the slider and one on itself, and a single tap has to run both.
  Object* root = h.LoadLayout(R"({"name": "Canvas", "components": [{"type": "Canvas"}],
    "children": [{"name": "Panel", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 100]},
      {"type": "Image", "color": "style:primary"},
      {"type": "Button", "colors": {"pressedColor": "style:pressed", "fadeDuration": 0},
       "onClick": [{"target": "@Canvas/Slider#Slider", "op": "SetValue", "arg": 0.25},
                   {"target": "@Canvas/Panel#Button", "op": "SetInteractable", "arg": false}]}]},
      {"name": "Slider", "components": [{"type": "RectTransform", "anchoredPosition": [0, 500]},
                                        {"type": "Slider"}]}]})",
                              &error);
  ASSERT_TRUE(root) << error;
  auto* image = root->Find("Panel")->GetComponent<Image>();
  EXPECT_EQ(static_cast<kivo::Color>(image->color), Style::Get().Color("primary"));
  // Clicks call the operations the layout binds.
  ASSERT_TRUE(Tap(world(), *root->Find("Panel")));
  EXPECT_FLOAT_EQ(root->Find("Slider")->GetComponent<Slider>()->value(), 0.25f);
  EXPECT_FALSE(root->Find("Panel")->GetComponent<Button>()->interactable);

  // A layout that must be refused, and the word its error message has to contain.
  struct Bad {
    const char* layout;
    const char* mentions;
  };
  const Bad bad[] = {
      {R"({"name": "A", "components": [{"type": "Image", "color": "style:nosuchcolour"}]})",
       "nosuchcolour"},
      {R"({"name": "A", "components": [{"type": "Image", "sprite": "sprites/nosuchpicture.png"}]})",
       "nosuchpicture.png"},
      {R"({"name": "A", "components": [{"type": "Label", "font": "NoSuchFont"}]})", "NoSuchFont"},
      {R"({"name": "A", "components": [{"type": "InputField", "characterLimit": -1}]})",
       "characterLimit"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.mentions);
    // Cleared so that the message of the case before cannot satisfy the search below.
    error.clear();
    EXPECT_FALSE(h.LoadLayout(b.layout, &error));
    EXPECT_NE(error.find(b.mentions), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace kivo::ui::test
