/*
 * Tests how the chosen language travels between three places: the locale selected in the shared
 * Localization, the keys kept in the store, and what labels and a dropdown show. A test first sets
 * the store or the locale, then creates the component or loads its layout, steps the harness so
 * the component starts, and reads the result back. The store, world and log belong to a harness
 * built per test, but the selected locale outlives it, so the fixture selects EN before and after
 * each test. The last test stands apart from that fixture and checks that a layout can bind the
 * account components by type name and field.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/change_language_on_click.h"
#include "accounts/language_manager.h"
#include "accounts/localize_dropdown.h"
#include "core/store_keys.h"
#include "engine/text/localization.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/label.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

class LanguageTest : public ::testing::Test {
 protected:
  // A test that ends in FR or AR would otherwise hand that locale to the next one. The
  // destructor's body runs before the harness member is destroyed, so components still alive see
  // this last change of locale.
  LanguageTest() { text::Localization::Shared().SelectLocale("EN"); }
  ~LanguageTest() override { text::Localization::Shared().SelectLocale("EN"); }
  std::string Selected() { return text::Localization::Shared().SelectedCode(); }
  test::Harness h;
};

TEST_F(LanguageTest, LanguageManagerSelectsTheKeptLanguageAndKeepsTheSelection) {
  // The store is filled before the component exists because the value is read when it starts. It
  // holds the locale's display name, "Français", while Selected() returns the code, "FR".
  h.store().SetString(keys::kAppLanguage, "Français");
  h.world().CreateObject("Language")->AddComponent<LanguageManager>();
  h.Step();
  EXPECT_EQ(Selected(), "FR");
  EXPECT_EQ(h.store().GetString(keys::kAppLanguage), "Français");

  // A name no locale has leaves the selection and keeps its name instead.
  text::Localization::Shared().SelectLocale("AR");
  // AR is selected first so that keeping the selection can be told apart from falling back to EN.
  // The unknown name is then overwritten with the name of the selected locale, so the next start
  // reads one that exists.
  h.store().SetString(keys::kAppLanguage, "Klingon");
  h.world().CreateObject("Language2")->AddComponent<LanguageManager>();
  h.Step();
  EXPECT_EQ(Selected(), "AR");
  EXPECT_EQ(h.store().GetString(keys::kAppLanguage), "العربية");
}

class LanguageButtonTest : public LanguageTest {
 protected:
  // Languages and languageTexts pair up by position, and each "@./Name" refers to a child of the
  // button. A failed load is recorded with EXPECT, since ASSERT needs a function returning void,
  // and gives null, so callers assert the pointer before using it.
  ChangeLanguageOnClick* MakeButton() {
    std::string error;
    Object* root = h.LoadLayout(R"({"name": "Button", "components": [
        {"type": "ChangeLanguageOnClick", "Languages": ["EN", "FR", "AR"],
         "languageTexts": ["@./English", "@./French", "@./Arabic"]}],
      "children": [{"name": "English"}, {"name": "French"}, {"name": "Arabic"}]})",
                                &error);
    EXPECT_TRUE(root) << error;
    if (!root) return nullptr;
    // Same order as the names array in Shown(), which pairs the two by index.
    texts = {root->Find("English"), root->Find("French"), root->Find("Arabic")};
    return root->GetComponent<ChangeLanguageOnClick>();
  }
  // Which label objects show, as "EN"/"FR"/"AR" letters.
  std::string Shown() {
    // The codes of the active labels are joined, so two visible labels give "ENFR" and none gives
    // an empty string. Comparing with a single code therefore also proves that the other labels
    // are hidden.
    const char* names[] = {"EN", "FR", "AR"};
    std::string out;
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i]->activeSelf()) out += names[i];
    return out;
  }
  std::vector<Object*> texts;
};

TEST_F(LanguageButtonTest, FirstStartTakesTheSelectedLanguageAndKeepsIt) {
  text::Localization::Shared().SelectLocale("FR");
  auto* button = MakeButton();
  ASSERT_TRUE(button);
  h.Step();
  // Nothing has set kSavedLanguage in this fresh store, so the start reports "not saved" and takes
  // its index from the selected locale: FR is entry 1 of EN, FR, AR.
  EXPECT_TRUE(h.log().Contains("not saved"));
  EXPECT_EQ(button->currentLanguageIndex, 1);
  EXPECT_EQ(Shown(), "FR");
  // The two ones mean different things: this is a flag that stays 1 whichever language is chosen,
  // the next is the position of FR in the list.
  EXPECT_EQ(h.store().GetInt(keys::kSavedLanguage), 1);
  EXPECT_EQ(h.store().GetInt(keys::kCurrentLanguageIndex), 1);
  EXPECT_EQ(h.store().GetString(keys::kQuestionsLanguage), "FR");
}

TEST_F(LanguageButtonTest, PressesCycleThroughTheLanguagesAndKeepEachChoice) {
  auto* button = MakeButton();
  ASSERT_TRUE(button);
  h.Step();
  ASSERT_EQ(button->currentLanguageIndex, 0);
  struct Step {
    const char* code;
    int index;
    const char* name;
  };
  // From the last language back to the first.
  const Step steps[] = {
      {"FR", 1, "Français"}, {"AR", 2, "العربية"}, {"EN", 0, "English"}, {"FR", 1, "Français"}};
  // Each press adds one to the index and wraps at three entries, so the four presses go 0 to 1, 2,
  // 0 and 1. The extra press after the wrap shows that cycling goes on normally from the first
  // language.
  for (const auto& s : steps) {
    button->OnClickLanguageText();
    EXPECT_EQ(Selected(), s.code);
    EXPECT_EQ(Shown(), s.code);
    EXPECT_EQ(button->currentLanguageIndex, s.index);
    // The code, the index and the display name are kept under separate keys for different readers,
    // so a press has to write them together or a later screen would pick up another language.
    EXPECT_EQ(h.store().GetString(keys::kQuestionsLanguage), s.code);
    EXPECT_EQ(h.store().GetInt(keys::kCurrentLanguageIndex), s.index);
    EXPECT_EQ(h.store().GetInt(keys::kSavedLanguage), 1);
    // The next screen's LanguageManager selects this language again.
    EXPECT_EQ(h.store().GetString(keys::kAppLanguage), s.name);
  }
  // The choice survives a restart.
  h.ReopenStore();
  // FR is the choice of the fourth and last press, read here through the reopened store.
  EXPECT_EQ(h.store().GetString(keys::kQuestionsLanguage), "FR");
}

TEST_F(LanguageButtonTest, ALaterStartRestoresTheKeptIndex) {
  struct Case {
    int stored;
    const char* selected;
  };
  // An index past the list (kept by a longer list) falls back to the first language.
  const Case cases[] = {{2, "AR"}, {1, "FR"}, {7, "EN"}, {-1, "EN"}};
  // The cases share one harness and one selected locale. Index 7 runs right after FR was selected,
  // so EN there comes from the fallback and not from what the previous case left behind.
  for (const auto& c : cases) {
    h.store().SetInt(keys::kSavedLanguage, 1);
    h.store().SetInt(keys::kCurrentLanguageIndex, c.stored);
    // Messages of an earlier round would satisfy the checks below.
    h.log().Clear();
    auto* button = MakeButton();
    ASSERT_TRUE(button);
    h.Step();
    EXPECT_TRUE(h.log().Contains("saved")) << c.stored;
    // "not saved" contains "saved", so the check above would pass on either message; this one
    // rules out the first-start path.
    EXPECT_FALSE(h.log().Contains("not saved")) << c.stored;
    EXPECT_EQ(Selected(), c.selected) << c.stored;
    EXPECT_EQ(Shown(), c.selected) << c.stored;
    // Each round removes its button, so the next one starts with a single component acting on the
    // shared locale.
    h.world().Destroy(&button->object());
    h.Step();
  }
}

TEST_F(LanguageButtonTest, LayoutsNameKnownLocalesAndOneLabelObjectPerLanguage) {
  // Each layout breaks one rule and pairs by index with the message expected for it: an unknown
  // locale, an empty list, and two languages with one label object. The load must return null and
  // explain itself through error.
  const char* layouts[] = {
      R"({"name": "B", "components": [{"type": "ChangeLanguageOnClick", "Languages": ["EN", "XX"]}]})",
      R"({"name": "B", "components": [{"type": "ChangeLanguageOnClick", "Languages": []}]})",
      R"({"name": "B", "components": [{"type": "ChangeLanguageOnClick", "Languages": ["EN", "AR"],
          "languageTexts": ["@./A"]}], "children": [{"name": "A"}]})",
  };
  const char* messages[] = {"no locale file gives the locale \"XX\"", "at least one locale",
                            "one label object per entry"};
  for (size_t i = 0; i < std::size(layouts); ++i) {
    std::string error;
    EXPECT_FALSE(h.LoadLayout(layouts[i], &error));
    EXPECT_NE(error.find(messages[i]), std::string::npos) << error;
  }
}

TEST_F(LanguageTest, LocalizedDropdownFollowsTheLanguageAndKeepsTheChoice) {
  Object* o = h.world().CreateObject("Months");
  // The object stays inactive while it is put together, so LocalizeDropdown does not start before
  // its options and the caption are in place.
  o->SetActive(false);
  Object* caption = h.world().CreateObject("Caption", o);
  auto* captionLabel = caption->AddComponent<ui::Label>();
  auto* dropdown = o->AddComponent<ui::Dropdown>();
  dropdown->captionText.Reset(captionLabel);
  auto* localize = o->AddComponent<LocalizeDropdown>();
  for (const char* key : {"january", "february", "march"})
    localize->options.push_back({{"Months", key}, {}});
  o->SetActive(true);
  h.Step();

  // Reads the live options on every call, so the same lambda serves after each change of locale.
  auto texts = [&] {
    std::vector<std::string> out;
    for (auto& option : dropdown->options) out.push_back(option.text);
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"January", "February", "March"}));
  dropdown->SetValue(1);

  // No step follows: the options have to be rebuilt within the SelectLocale call itself.
  text::Localization::Shared().SelectLocale("AR");
  // Shaped as the month-length table stores them, and the second month still chosen.
  EXPECT_EQ(texts(), (std::vector<std::string>{"ﻲﻔﻧﺎﺟ", "يﺮﻔﻴﻓ", "سرﺎﻣ"}));
  EXPECT_EQ(dropdown->value(), 1);
  EXPECT_EQ(captionLabel->text, "يﺮﻔﻴﻓ");
  EXPECT_EQ(localize->currentLocale, "AR");
  // These are the names as the table holds them, in reading order, while the options above hold
  // the joined letter forms in reversed order for display.
  EXPECT_EQ(localize->GetLocalizedMonthNames(),
            (std::vector<std::string>{"جانفي", "فيفري", "مارس"}));

  // Hidden, it catches up when it shows again.
  o->SetActive(false);
  text::Localization::Shared().SelectLocale("FR");
  // An inactive object does not follow the change, so the first option is still the Arabic one.
  // Activating it refreshes the list at once, again without a step, and index 1 stays chosen.
  EXPECT_EQ(texts()[0], "ﻲﻔﻧﺎﺟ");
  o->SetActive(true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Janvier", "Février", "Mars"}));
  EXPECT_EQ(dropdown->value(), 1);
}

}  // namespace
}  // namespace kivo

namespace kivo {
namespace {

// The screens bind these components by name and field from their layouts.
TEST(AccountsLayouts, EveryComponentLoadsWithItsFields) {
  // No locale is selected here, so the "May" expected at the end relies on EN being the shared
  // selection, which is how the fixture above leaves it.
  test::Harness h;
  std::string error;
  // A reference such as "@./Form#RectTransform" names a child and the component wanted on it. The
  // two TextSelection colours are written differently on purpose of coverage: one as a hex string,
  // the other as four numbers.
  Object* root = h.LoadLayout(R"({"name": "Root", "components": [
      {"type": "LanguageManager", "localeEN": "EN", "localeAR": "AR", "localeFR": "FR"},
      {"type": "ScrollUIOnKeyboard", "containerRect": "@./Form#RectTransform"},
      {"type": "UiTextTypeWriter", "mainText": "@./Story#Label", "childTexts": ["@./Line#Label"],
       "speed": 0.05}],
    "children": [
      {"name": "Form", "components": [{"type": "RectTransform"}]},
      {"name": "Story", "components": [{"type": "Label", "text": "Once"}]},
      {"name": "Line", "components": [{"type": "Label", "text": "Upon"}]},
      {"name": "Title", "components": [{"type": "Label"},
        {"type": "CustomLocalizedStringEvent", "localizedString": {"table": "Months", "key": "may"},
         "isAlignedToRight": true},
        {"type": "FixArabic3DText", "showTashkeel": false, "useHinduNumbers": true,
         "isAlignedToRight": true, "isNormalText": false, "isLateStart": false},
        {"type": "TextSelection", "myColor": "#FF0000", "initColor": [0.5, 0.5, 0.5, 1],
         "mainText": true},
        {"type": "ResponsiveText"}, {"type": "TranslateLocation"}]},
      {"name": "Month", "components": [{"type": "Dropdown"},
        {"type": "LocalizeDropdown", "options": [{"text": {"table": "Months", "key": "may"}}],
         "selectedOptionIndex": 0}]},
      {"name": "Field", "components": [{"type": "InputField", "textComponent": "@./Text#Label"},
        {"type": "ArabicInput", "arabic": true}],
       "children": [{"name": "Text", "components": [{"type": "Label"}]}]}]})",
                              &error);
  ASSERT_TRUE(root) << error;
  h.Step();
  // The layout gives the Title label no text, so "May" shows that the Months entry was looked up
  // after loading.
  EXPECT_EQ(root->Find("Title")->GetComponent<ui::Label>()->text, "May");
}

}  // namespace
}  // namespace kivo
