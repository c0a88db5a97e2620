/*
 * Tests the small screen helpers: text typed letter by letter, a form that slides up for the
 * keyboard, tabs that highlight the clicked label, and a hint hidden on screens that are not tall.
 * Objects are mostly built inactive, given their fields, and then activated, so a component starts
 * with its references set. Time moves only when a test steps the harness, which makes exact
 * intermediate states checkable. The selected locale and the screen size hook live outside the
 * harness and are put back after use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "accounts/custom_localized_string_event.h"
#include "accounts/fix_arabic_text.h"
#include "accounts/responsive_text.h"
#include "accounts/scroll_ui_on_keyboard.h"
#include "accounts/text_selection.h"
#include "accounts/ui_text_type_writer.h"
#include "engine/text/localization.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/utf8.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

class TypeWriterTest : public ::testing::Test {
 protected:
  ~TypeWriterTest() override { text::Localization::Shared().SelectLocale("EN"); }

  // Builds a story label and one label per line under an inactive root, then activates it, which
  // starts the writer. The labels are also kept in the fixture, where tests read them.
  UiTextTypeWriter* Make(const std::string& story, const std::vector<std::string>& lines) {
    Object* root = h.world().CreateObject("Comic");
    root->SetActive(false);
    main = h.world().CreateObject("Story", root)->AddComponent<ui::Label>();
    main->text = story;
    auto* writer = root->AddComponent<UiTextTypeWriter>();
    writer->mainText.Reset(main);
    for (size_t i = 0; i < lines.size(); ++i) {
      auto* child =
          h.world().CreateObject("Line" + std::to_string(i), root)->AddComponent<ui::Label>();
      child->text = lines[i];
      children.push_back(child);
      writer->childTexts.emplace_back(child);
    }
    root->SetActive(true);
    return writer;
  }
  // Each distinct text a label shows, frame by frame, for the given time.
  std::vector<std::string> Watch(ui::Label* label, double seconds) {
    // Letters come 0.1 seconds apart and a step is 0.02, so each change falls into a step of its
    // own and none is skipped. The text at the time of the call is the first entry.
    std::vector<std::string> seen{label->text};
    for (double t = 0; t < seconds; t += 0.02) {
      h.Step(0.02);
      if (label->text != seen.back()) seen.push_back(label->text);
    }
    return seen;
  }

  test::Harness h;
  ui::Label* main = nullptr;
  std::vector<ui::Label*> children;
};

TEST_F(TypeWriterTest, EnglishIsTypedFromTheLeftThenEachLineAfterItsPause) {
  auto* writer = Make("Hey", {"Go"});
  // In its first step the writer takes the story into storytext and empties the label, so the
  // Watch below begins with an empty string.
  h.Step(0.02);
  EXPECT_EQ(writer->storytext, "Hey");
  EXPECT_FALSE(children[0]->object().activeSelf());
  EXPECT_EQ(Watch(main, 0.35), (std::vector<std::string>{"", "H", "He", "Hey"}));
  // One second after the story, the line appears and is typed.
  h.Advance(0.8);
  EXPECT_FALSE(children[0]->object().activeSelf());
  h.Advance(0.3);
  EXPECT_TRUE(children[0]->object().activeSelf());
  EXPECT_EQ(Watch(children[0], 0.3).back(), "Go");
  h.Advance(1);
  EXPECT_FALSE(writer->isTextFinished);  // finishing by itself is not a skip
}

TEST_F(TypeWriterTest, ArabicIsRevealedFromTheRightEnd) {
  text::Localization::Shared().SelectLocale("AR");
  const std::string shaped = FixArabicText::ConvertTextToArabic("سلام");
  auto* writer = Make(shaped, {});
  h.Step(0.02);
  // Split into code points, because cutting the UTF-8 bytes could break a letter. The shaped text
  // is stored in reversed order, so its first letter to read is the last one here, and the
  // expected steps are suffixes growing from that end.
  std::u32string full = ui::utf8::Decode(shaped);
  std::vector<std::string> expected{""};
  for (size_t n = 1; n <= full.size(); ++n)
    expected.push_back(ui::utf8::Encode(full.substr(full.size() - n)));
  EXPECT_EQ(Watch(main, 0.1 * static_cast<double>(full.size()) + 0.1), expected);
  EXPECT_EQ(writer->storytext, shaped);
}

TEST_F(TypeWriterTest, APressShowsEverythingAndMarksTheStoryFinished) {
  auto* writer = Make("A long story", {"One", "Two"});
  // Three letters' worth of time, the space included, so the press lands in the middle of the
  // story.
  h.Advance(0.35);
  ASSERT_EQ(main->text, "A l");
  h.world().input().PointerDown(0, {100, 100});
  h.Step(0.02);
  EXPECT_TRUE(writer->isTextFinished);
  EXPECT_EQ(main->text, "A long story");
  // Neither line had had its turn yet, so the press must both activate them and fill in their
  // whole text.
  for (size_t i = 0; i < children.size(); ++i) {
    EXPECT_TRUE(children[i]->object().activeSelf());
    EXPECT_EQ(children[i]->text, i == 0 ? "One" : "Two");
  }
  h.Advance(3);  // typing stopped
  EXPECT_EQ(main->text, "A long story");
  EXPECT_EQ(children[1]->text, "Two");
}

// Localised labels receive their text when they start, which may come after the typewriter's
// start: the arriving text is what gets typed, and what a press shows.
TEST_F(TypeWriterTest, TypesTheTextALabelReceivesWhileTyping) {
  text::Localization::Shared().LoadLocaleText(
      R"({"locale": {"code": "EN", "name": "English", "rightToLeft": false},
          "tables": {"TypeWriterTest": {"story": "Once", "line": "Upon"}}})",
      "test-en");
  auto* writer = Make("placeholder", {"placeholder"});
  // Added after Make() activated the writer, so the localised text arrives when typing has already
  // been set up with the placeholder.
  main->object().AddComponent<CustomLocalizedStringEvent>()->localizedString = {"TypeWriterTest",
                                                                                "story"};
  children[0]->object().AddComponent<CustomLocalizedStringEvent>()->localizedString = {
      "TypeWriterTest", "line"};
  EXPECT_EQ(Watch(main, 0.5),
            (std::vector<std::string>{"placeholder", "", "O", "On", "Onc", "Once"}));
  EXPECT_EQ(writer->storytext, "Once");
  h.Advance(1.05);
  std::vector<std::string> line = Watch(children[0], 0.5);
  EXPECT_EQ(line.back(), "Upon");
  // The line appears empty and is then typed; a flash of the old text would show up in the watched
  // list.
  EXPECT_EQ(std::count(line.begin(), line.end(), "placeholder"), 0);

  // Shown again, the story starts over.
  writer->object().SetActive(false);
  // Activating again hides the line as on a first start, and the press then shows the localised
  // texts, so the restart does not bring the placeholders back.
  writer->object().SetActive(true);
  EXPECT_FALSE(children[0]->object().activeSelf());
  h.world().input().PointerDown(0, {1, 1});
  h.Step(0.02);
  EXPECT_EQ(main->text, "Once");
  EXPECT_EQ(children[0]->text, "Upon");
}

TEST(ScrollUIOnKeyboard, SlidesUpToFiveHundredAndBackAtConstantSpeed) {
  test::Harness h;
  Object* form = h.world().CreateObject("Form");
  auto& rt = ui::RectOf(*form);
  rt.anchoredPosition = {20, -100};
  Object* o = h.world().CreateObject("Mover");
  o->SetActive(false);
  auto* mover = o->AddComponent<ScrollUIOnKeyboard>();
  mover->containerRect.Reset(&rt);
  o->SetActive(true);
  h.Step(0.02);
  mover->MoveContainerUp();
  // The way from -100 to 500 is 600 units. Half of it after 0.15 seconds means 0.3 for the whole,
  // so the next 0.2 go past the end and the form has to stop at exactly 500.
  h.Advance(0.15, 0.05);
  EXPECT_NEAR(rt.anchoredPosition.y, 200, 1);  // halfway from -100 to 500
  h.Advance(0.2, 0.05);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.y, 500);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.x, 20);
  // Moving down goes back to the y the form was laid out with, -100, which the mover has to
  // remember from before the slide.
  mover->MoveContainerDown();
  h.Advance(0.35, 0.05);
  EXPECT_FLOAT_EQ(rt.anchoredPosition.y, -100);
}

TEST(TextSelection, TheClickedLabelIsHighlightedAndTheOthersGoPlain) {
  test::Harness h;
  // Three distinct colours, so that laidOut on a label means the component has not touched it.
  const kivo::Color plain{0.5f, 0.5f, 0.5f, 1}, chosen{1, 0.8f, 0, 1}, laidOut{1, 1, 1, 1};
  std::vector<ui::Label*> labels;
  std::vector<TextSelection*> tabs;
  for (int i = 0; i < 3; ++i) {
    Object* o = h.world().CreateObject("Tab" + std::to_string(i));
    o->SetActive(false);
    auto* label = o->AddComponent<ui::Label>();
    label->color = laidOut;
    auto* tab = o->AddComponent<TextSelection>();
    tab->initColor = plain;
    tab->myColor = chosen;
    tab->mainText = i == 0;
    o->SetActive(true);
    labels.push_back(label);
    tabs.push_back(tab);
  }
  auto colours = [&] {
    std::vector<kivo::Color> out;
    for (auto* l : labels) out.push_back(l->color);
    return out;
  };
  // The tab with mainText keeps its laid-out colour at the start, while the others turn plain as
  // soon as they are activated.
  EXPECT_EQ(colours(), (std::vector<kivo::Color>{laidOut, plain, plain}));
  tabs[2]->OnTextClick();
  // A click on one tab recolours the others too, including the first, which now loses its laid-out
  // colour for the plain one.
  EXPECT_EQ(colours(), (std::vector<kivo::Color>{plain, plain, chosen}));
  tabs[2]->SetColorToGray();
  EXPECT_EQ(colours(), (std::vector<kivo::Color>{plain, plain, plain}));
  tabs[1]->OnTextClick();
  // Called on the first tab, it clears the highlight of the second, so the reset reaches beyond
  // its own label.
  tabs[0]->ResetTextColors();
  EXPECT_EQ(colours(), (std::vector<kivo::Color>{plain, plain, plain}));
}

TEST(ResponsiveText, HidesOnScreensThatAreNotTall) {
  struct Case {
    Vec2 size;
    bool shown;
  };
  // Height divided by width decides: 1.78 and 2.22 are shown, 1.33 and 1.55 hidden, so the limit
  // lies between 1.55 and 1.78.
  const Case cases[] = {
      {{1000, 1780}, true}, {{1000, 1330}, false}, {{1000, 1550}, false}, {{1080, 2400}, true}};
  for (const auto& c : cases) {
    test::Harness h;
    // The hook is static and captures the loop variable by reference, so it is valid for this
    // round only. Each round replaces it, and it is cleared after the loop.
    ResponsiveText::screenSize = [&] { return c.size; };
    Object* o = h.world().CreateObject("Hint");
    o->AddComponent<ResponsiveText>();
    h.Step();
    EXPECT_EQ(o->activeSelf(), c.shown) << c.size.y / c.size.x;
    EXPECT_TRUE(h.log().Contains(LogLevel::Info, "Aspect Ratio: "));
  }
  ResponsiveText::screenSize = nullptr;
}

}  // namespace
}  // namespace kivo
