/*
 * Loads the widget prefabs under one canvas and works several of them through simulated taps and
 * typing. The objects are kept by prefab name, moved apart, laid out by a frame and then used one
 * after another in the same world, so later checks run with the earlier widgets still present.
 */
#include <gtest/gtest.h>

#include "engine/runtime/layout.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_fixture.h"

namespace kivo::ui::test {
namespace {

class PrefabTest : public UiTest {};

TEST_F(PrefabTest, WidgetPrefabsLoadAndWork) {
  std::map<std::string, Object*> made;
  for (const char* name :
       {"UiButton", "UiInputField", "UiToggle", "UiSlider", "UiScrollList", "UiDropdown"}) {
    SCOPED_TRACE(name);
    Object* o = world().layouts().Instantiate(std::string(name), canvas);
    // Ends the test on a failed load, since the lines below dereference the stored pointers
    // without checking them.
    ASSERT_TRUE(o);
    made[name] = o;
  }
  h.Step();
  auto& button = RectOf(*made["UiButton"]);
  button.anchoredPosition = {0, 800};
  auto& field = RectOf(*made["UiInputField"]);
  field.anchoredPosition = {0, 500};
  auto& toggle = RectOf(*made["UiToggle"]);
  toggle.anchoredPosition = {0, 300};
  RectOf(*made["UiScrollList"]).anchoredPosition = {0, -600};
  auto& dropdown = RectOf(*made["UiDropdown"]);
  dropdown.anchoredPosition = {0, 1100};
  // Lays out the new positions before the first tap is aimed at them.
  h.Step();

  int clicks = 0;
  made["UiButton"]->GetComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  EXPECT_TRUE(Tap(world(), *made["UiButton"]));
  EXPECT_EQ(clicks, 1);

  ASSERT_TRUE(TypeInto(world(), *made["UiInputField"]->GetComponent<InputField>(), "Ali"));
  EXPECT_EQ(made["UiInputField"]->Find("Text")->GetComponent<Label>()->text, "Ali");

  auto* t = made["UiToggle"]->GetComponent<Toggle>();
  EXPECT_TRUE(Tap(world(), *made["UiToggle"]));
  // One tap leaves it off, so the prefab has to start switched on.
  EXPECT_FALSE(t->isOn());
  EXPECT_FALSE(made["UiToggle"]->Find("Background/Checkmark")->GetComponent<Image>()->enabled());

  auto* dd = made["UiDropdown"]->GetComponent<Dropdown>();
  dd->AddOptions({"EN", "FR", "AR"});
  ASSERT_TRUE(Tap(world(), *made["UiDropdown"]));
  h.Step();
  ASSERT_EQ(dd->items().size(), 3u);
  EXPECT_EQ(dd->items()[1]->parent()->name(), "Content");
  // Item 1 is the second option, so picking it has to give value 1 and the caption "FR".
  ASSERT_TRUE(Tap(world(), *dd->items()[1]));
  EXPECT_EQ(dd->value(), 1);
  EXPECT_EQ(made["UiDropdown"]->Find("Label")->GetComponent<Label>()->text, "FR");
}

}  // namespace
}  // namespace kivo::ui::test
