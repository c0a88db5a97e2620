/*
 * Checks when a label renders its text anew, how it picks a font size that fits, and how localized
 * text follows the selected locale. The tests make a label of a given size, change one property at
 * a time and compare what it returns before and after. Locales are loaded into the shared
 * Localization, not into the label.
 */
#include "engine/ui/label.h"

#include <gtest/gtest.h>

#include "engine/text/localization.h"
#include "tests/engine/ui/ui_fixture.h"

namespace kivo::ui::test {
namespace {

class LabelTest : public UiTest {
 protected:
  Label* MakeLabel(Vec2 size) {
    Object* o = Rect(canvas, "Label", {0, 0}, {0, 0}, {200, 200}, size, {0, 0});
    return o->AddComponent<Label>();
  }
};

TEST_F(LabelTest, RasterIsKeptUntilTextSizeOrRectChange) {
  Label* label = MakeLabel({600, 200});
  label->text = "Coins";
  h.Step();
  auto first = label->Rendered();
  ASSERT_TRUE(first);
  label->color = kivo::Color{1, 0, 0, 1};  // colour is a tint when drawn: same pixels
  h.Step();
  EXPECT_EQ(label->Rendered(), first);
  // No frame runs before the next check, so Rendered() itself has to notice that the text is
  // different.
  label->text = "Tickets";
  EXPECT_NE(label->Rendered(), first);
  auto second = label->Rendered();
  label->fontSize = 60;
  EXPECT_NE(label->Rendered(), second);
  label->text.clear();
  // Empty text has no raster at all, so callers must expect a null result.
  EXPECT_FALSE(label->Rendered());
}

TEST_F(LabelTest, BestFitShrinksLongTextIntoItsRect) {
  Label* label = MakeLabel({400, 120});
  label->resizeTextForBestFit = true;
  label->resizeTextMinSize = 12;
  label->resizeTextMaxSize = 100;
  label->text = "Short";
  // The fit depends on the rectangle, so layout is brought up to date first. The longer text
  // leaves the rectangle as it is and needs no second pass.
  UpdateLayout(world());
  float shortSize = label->ShownFontSize();
  label->text = "A rather long sentence that cannot fit at a large size";
  float longSize = label->ShownFontSize();
  EXPECT_LE(shortSize, 100);
  EXPECT_LT(longSize, shortSize);
  EXPECT_GE(longSize, 12);
  auto image = label->Rendered();
  ASSERT_TRUE(image);
  EXPECT_LE(image->height, 120);
}

TEST_F(LabelTest, LocalisedTextFollowsTheSelectedLocale) {
  auto& loc = text::Localization::Shared();
  ASSERT_TRUE(loc.LoadLocaleText(
      R"({"locale": {"code": "EN", "name": "English"}, "tables": {"UiTest": {"hello": "Hello"}}})",
      "en"));
  ASSERT_TRUE(loc.LoadLocaleText(
      R"({"locale": {"code": "FR", "name": "Français"}, "tables": {"UiTest": {"hello": "Bonjour"}}})",
      "fr"));
  ASSERT_TRUE(loc.SelectLocale("EN"));
  Label* label = MakeLabel({600, 200});
  // Takes a table and a key, and fills in the text at once.
  label->SetLocalizedString({"UiTest", "hello"});
  EXPECT_EQ(label->text, "Hello");
  loc.SelectLocale("FR");
  EXPECT_EQ(label->text, "Bonjour");
  // A hidden label catches up when it shows again.
  label->object().SetActive(false);
  loc.SelectLocale("EN");
  EXPECT_EQ(label->text, "Bonjour");
  label->object().SetActive(true);
  EXPECT_EQ(label->text, "Hello");
}

}  // namespace
}  // namespace kivo::ui::test
