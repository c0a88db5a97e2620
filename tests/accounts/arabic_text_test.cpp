/*
 * Checks how Arabic text is shaped and laid out on labels and input fields. The fixture loads an
 * English and an Arabic table into the shared Localization and starts each test in English. Tests
 * build inactive objects, add and set up components, then activate them and step the harness so
 * that they start. Most then switch the locale and compare the label with what ArabicFixer or
 * FixArabicText returns for the same text. Others call the FixArabicText line functions directly,
 * or type into a field and look at the copy that ArabicInput displays.
 */
#include <gtest/gtest.h>

#include <string>

#include "accounts/arabic_input.h"
#include "accounts/custom_localized_string_event.h"
#include "accounts/fix_arabic_3d_text.h"
#include "accounts/fix_arabic_text.h"
#include "engine/text/arabic_fixer.h"
#include "engine/text/localization.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/harness.h"

namespace kivo {
namespace {

constexpr const char* kHello = "مرحبا بكم في كيفو";

class ArabicTextTest : public ::testing::Test {
 protected:
  // Both locales fill a table of the same name with the same keys, so one entry resolves in either
  // language and a locale switch changes only the text.
  ArabicTextTest() {
    auto& loc = text::Localization::Shared();
    loc.LoadLocaleText(R"({"locale": {"code": "EN", "name": "English", "rightToLeft": false},
        "tables": {"AccountsTest": {"hello": "Welcome to Kivo", "score": "Score 12"}}})",
                       "test-en");
    loc.LoadLocaleText(R"({"locale": {"code": "AR", "name": "العربية", "rightToLeft": true},
        "tables": {"AccountsTest": {"hello": "مرحبا بكم في كيفو", "score": "النتيجة 12"}}})",
                       "test-ar");
    loc.SelectLocale("EN");
  }
  // Localization is shared by the whole process, so a test that ended in Arabic would pass that on
  // to the next one. This body runs before the member h is destroyed, so the switch back still
  // happens while the test's world exists.
  ~ArabicTextTest() override { text::Localization::Shared().SelectLocale("EN"); }

  // An inactive object with a label; components are added before it activates.
  ui::Label* MakeLabel(ui::TextAnchor alignment = ui::TextAnchor::UpperLeft) {
    Object* o = h.world().CreateObject("Label");
    // Inactive from the start, so that fields the test sets after adding a component are in place
    // when the object is activated.
    o->SetActive(false);
    auto* label = o->AddComponent<ui::Label>();
    label->alignment = alignment;
    return label;
  }
  static float Spacing(const ui::Label& l) { return FixArabicText::LineSpacingOf(l); }

  test::Harness h;
};

TEST_F(ArabicTextTest, LocalizedLabelShowsTheEntryShapedAndLinedUpForArabic) {
  ui::Label* label = MakeLabel();
  auto* event = label->object().AddComponent<CustomLocalizedStringEvent>();
  event->localizedString = {"AccountsTest", "hello"};
  event->isAlignedToRight = true;
  std::vector<std::string> heard;
  event->onUpdateString.AddListener([&](std::string s) { heard.push_back(s); });
  label->object().SetActive(true);
  h.Step();
  EXPECT_EQ(label->text, "Welcome to Kivo");
  EXPECT_EQ(Spacing(*label), 0);

  // The font size changes after the English text is shown, so the resizeTextMaxSize of 40 expected
  // below must be taken from the label at the moment of the switch.
  label->fontSize = 40;
  // No step follows: the new text, spacing and alignment have to be in place when SelectLocale
  // returns.
  text::Localization::Shared().SelectLocale("AR");
  EXPECT_EQ(label->text, text::ArabicFixer::Fix(kHello, true, false));
  EXPECT_EQ(Spacing(*label), FixArabicText::kArabicLineSpacing);
  EXPECT_EQ(label->alignment, ui::TextAnchor::MiddleRight);
  EXPECT_EQ(label->resizeTextMaxSize, 40);
  EXPECT_FALSE(label->rightToLeft);  // the stacked lines already read from the top

  text::Localization::Shared().SelectLocale("EN");
  EXPECT_EQ(label->text, "Welcome to Kivo");
  EXPECT_EQ(Spacing(*label), 0);
  // Listeners hear the entry as written, not as shown.
  EXPECT_EQ(heard, (std::vector<std::string>{"Welcome to Kivo", kHello, "Welcome to Kivo"}));
}

// A centred label is left out of the line stacking, even with isAlignedToRight set. Arabic is
// selected before the component exists, so the text arrives through activation here and not
// through a locale change.
TEST_F(ArabicTextTest, CentredLabelKeepsSpacingAndAlignmentUnderArabic) {
  text::Localization::Shared().SelectLocale("AR");
  ui::Label* label = MakeLabel(ui::TextAnchor::MiddleCenter);
  label->lineSpacing = 1.2f;
  auto* event = label->object().AddComponent<CustomLocalizedStringEvent>();
  event->localizedString = {"AccountsTest", "hello"};
  event->isAlignedToRight = true;
  label->object().SetActive(true);
  h.Step();
  EXPECT_EQ(label->text, text::ArabicFixer::Fix(kHello, true, false));
  EXPECT_FLOAT_EQ(label->lineSpacing, 1.2f);
  EXPECT_EQ(label->alignment, ui::TextAnchor::MiddleCenter);
  EXPECT_TRUE(label->rightToLeft);  // wrapped lines are ordered by the label instead
}

// Each refusal must leave the label's own text alone. An empty or unknown table logs an error,
// while a known table without the entry turns the component off.
TEST_F(ArabicTextTest, LocalizedLabelRefusesMissingTablesAndEntries) {
  struct Case {
    text::LocalizedString entry;
    const char* log;  // null: no error line, the component disables itself
  };
  const Case cases[] = {{{"", "hello"}, "Table reference is null."},
                        {{"NoSuchTable", "hello"}, "String table is null."},
                        {{"AccountsTest", "missing"}, nullptr}};
  for (const auto& c : cases) {
    // Without this, an error line logged by one case could satisfy the check of the next.
    h.log().Clear();
    ui::Label* label = MakeLabel();
    label->text = "as laid out";
    auto* event = label->object().AddComponent<CustomLocalizedStringEvent>();
    event->localizedString = c.entry;
    label->object().SetActive(true);
    h.Step();
    EXPECT_EQ(label->text, "as laid out") << c.entry.table << "/" << c.entry.key;
    if (c.log) {
      EXPECT_TRUE(h.log().Contains(LogLevel::Error, c.log)) << c.log;
    } else {
      EXPECT_FALSE(event->enabled());
    }
  }
}

// The event component writes the entry and the fixer on the same object shapes it. The digits
// switch is on throughout, yet the English "Score 12" must keep its digits.
TEST_F(ArabicTextTest, LabelFixerShapesEachArrivingTextWithItsOwnSwitches) {
  ui::Label* label = MakeLabel();
  auto* event = label->object().AddComponent<CustomLocalizedStringEvent>();
  event->localizedString = {"AccountsTest", "score"};
  auto* fixer = label->object().AddComponent<FixArabic3DText>();
  fixer->useHinduNumbers = true;
  label->object().SetActive(true);
  h.Step();
  EXPECT_EQ(label->text, "Score 12");
  text::Localization::Shared().SelectLocale("AR");
  EXPECT_EQ(label->text, text::ArabicFixer::Fix("النتيجة 12", true, true));
  // The line above compares against the same shaper, so it would pass even if the digits were left
  // alone. This one pins them: 12 becomes ١٢, still in reading order.
  EXPECT_NE(label->text.find("١٢"), std::string::npos);
}

// Here the entry sits on the label itself and there is no event component, so the fixer has to
// follow locale changes for the label.
TEST_F(ArabicTextTest, LabelFixerTakesOverTheLabelsOwnEntry) {
  ui::Label* label = MakeLabel();
  label->localizedString = {"AccountsTest", "hello"};
  label->object().AddComponent<FixArabic3DText>();
  label->object().SetActive(true);
  h.Step();
  EXPECT_EQ(label->text, "Welcome to Kivo");
  text::Localization::Shared().SelectLocale("AR");
  EXPECT_EQ(label->text, FixArabicText::ConvertTextToArabic(kHello));
  // Shown again after a hide, the label does not put the unshaped text back.
  label->object().SetActive(false);
  label->object().SetActive(true);
  EXPECT_EQ(label->text, FixArabicText::ConvertTextToArabic(kHello));
  text::Localization::Shared().SelectLocale("EN");
  EXPECT_EQ(label->text, "Welcome to Kivo");
}

// The locale stays English throughout, so the shaping of texts set by code does not depend on the
// selected language.
TEST_F(ArabicTextTest, LabelFixerShapesCodeTextsOnceAtStartLaterOrOnRequest) {
  ui::Label* normal = MakeLabel();
  normal->text = "علي";
  normal->object().AddComponent<FixArabic3DText>()->isNormalText = true;
  ui::Label* late = MakeLabel();
  late->text = "سارة";
  late->object().AddComponent<FixArabic3DText>()->isLateStart = true;
  normal->object().SetActive(true);
  late->object().SetActive(true);
  h.Step();
  const std::string shapedAli = FixArabicText::ConvertTextToArabic("علي");
  EXPECT_EQ(normal->text, shapedAli);
  EXPECT_EQ(late->text, "سارة");
  // Brackets the late start: still unshaped 1.9 seconds after the first step, shaped by 2.1.
  h.Advance(1.9);
  EXPECT_EQ(late->text, "سارة");
  h.Advance(0.2);
  EXPECT_EQ(late->text, FixArabicText::ConvertTextToArabic("سارة"));

  // Asking again does not scramble an already shaped text; a new text is shaped.
  auto* fixer = normal->object().GetComponent<FixArabic3DText>();
  fixer->FixedNormalText();
  EXPECT_EQ(normal->text, shapedAli);
  // A Latin text comes out of the shaper as it went in, and the earlier Arabic one must not return
  // in its place.
  normal->text = "Ali";
  fixer->FixedNormalText();
  EXPECT_EQ(normal->text, "Ali");
}

TEST_F(ArabicTextTest, QuestionLinesStackUpAndTheTopOffsetGoes) {
  ui::Label* label = MakeLabel(ui::TextAnchor::MiddleCenter);
  label->fontSize = 50;
  auto& rt = ui::RectOf(label->object());
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.pivot = {0.5f, 0.5f};
  rt.anchoredPosition = {-10, -30};
  rt.sizeDelta = {-40, -100};  // offsetMin (10, 20), offsetMax (-30, -80)
  // English is selected here, so unlike ReverseLines this call works whatever the language.
  FixArabicText::ReverseLinesQuestions(*label, /*isAlignedToRight=*/false);
  EXPECT_EQ(Spacing(*label), FixArabicText::kQuestionLineSpacing);
  EXPECT_EQ(label->alignment, ui::TextAnchor::MiddleCenter);
  EXPECT_EQ(label->resizeTextMaxSize, 50);
  // The offsets are worked out from position, size and pivot, since the rect stores no offsets.
  // Moving only the top edge from -80 to 0 while the bottom stays at 20 means a height delta of
  // -20 and a y position of 10: 10 + 10 = 20 and 10 - 10 = 0.
  auto offsetMin =
      rt.anchoredPosition - Vec2{rt.sizeDelta.x * rt.pivot.x, rt.sizeDelta.y * rt.pivot.y};
  auto offsetMax = rt.anchoredPosition +
                   Vec2{rt.sizeDelta.x * (1 - rt.pivot.x), rt.sizeDelta.y * (1 - rt.pivot.y)};
  EXPECT_FLOAT_EQ(offsetMax.x, -30);
  EXPECT_FLOAT_EQ(offsetMax.y, 0);
  EXPECT_FLOAT_EQ(offsetMin.x, 10);
  EXPECT_FLOAT_EQ(offsetMin.y, 20);
  // A centred label does move to the right here when asked, unlike the localized label, which
  // stays centred.
  FixArabicText::ReverseLinesQuestions(*label, /*isAlignedToRight=*/true);
  EXPECT_EQ(label->alignment, ui::TextAnchor::MiddleRight);
}

TEST_F(ArabicTextTest, LineFixLeavesOtherLanguagesAlone) {
  ui::Label* label = MakeLabel(ui::TextAnchor::UpperLeft);
  FixArabicText::ReverseLines(*label, true);
  EXPECT_EQ(Spacing(*label), 0);
  EXPECT_EQ(label->alignment, ui::TextAnchor::UpperLeft);
}

class ArabicInputTest : public ArabicTextTest {
 protected:
  // Builds a field with its text as a child object, wired before activation. ArabicInput is added
  // even when ARABIC is false, because plain fields are shown through the copy too.
  ui::InputField* MakeInput(
      bool arabic, ui::InputField::ContentType type = ui::InputField::ContentType::Standard) {
    Object* o = h.world().CreateObject("Field");
    o->SetActive(false);
    auto* input = o->AddComponent<ui::InputField>();
    Object* textObject = h.world().CreateObject("Text", o);
    auto& rt = ui::RectOf(*textObject);
    rt.anchorMin = {0, 0};
    rt.anchorMax = {1, 1};
    rt.anchoredPosition = {5, 0};
    rt.sizeDelta = {-80, 0};
    auto* text = textObject->AddComponent<ui::Label>();
    text->color = kivo::Color{0.2f, 0.2f, 0.2f, 1};
    input->textComponent.Reset(text);
    input->contentType = type;
    o->AddComponent<ArabicInput>()->arabic = arabic;
    o->SetActive(true);
    h.Step();
    return input;
  }
};

TEST_F(ArabicInputTest, TypedArabicShowsShapedInACopyAndTheValueStaysAsTyped) {
  ui::InputField* input = MakeInput(true);
  auto* arabicInput = input->object().GetComponent<ArabicInput>();
  ui::Label* copy = arabicInput->displayCopy();
  ASSERT_TRUE(copy);
  // The field's own text is made transparent instead of being removed, and the copy is drawn in
  // opaque black, not in the original's grey of 0.2.
  EXPECT_EQ(input->textComponent->color.a, 0);
  EXPECT_EQ(copy->color.r, 0);
  EXPECT_EQ(copy->color.a, 1);
  EXPECT_EQ(copy->object().parent(), &input->object());
  auto& copyRect = ui::RectOf(copy->object());
  EXPECT_FLOAT_EQ(copyRect.anchoredPosition.x, 5 + ArabicInput::kCopyOffset);
  EXPECT_FLOAT_EQ(copyRect.sizeDelta.x, -80);

  // The typed value carries diacritics. The copy drops them, while the field must still return
  // them, since that is the text the forms read.
  input->SetText("مَرْحَبًا");
  EXPECT_EQ(copy->text, text::ArabicFixer::Fix("مَرْحَبًا", /*keepDiacritics=*/false));
  EXPECT_EQ(input->text(), "مَرْحَبًا");
  // Filled without notification, as forms are from the store.
  input->SetTextWithoutNotify("تونس");
  // No change event is raised for this text, so the copy can only catch up during a frame. After
  // SetText above it was up to date at once.
  h.Step();
  EXPECT_EQ(copy->text, text::ArabicFixer::Fix("تونس"));
}

TEST_F(ArabicInputTest, PlainAndMaskedFields) {
  ui::InputField* plain = MakeInput(false);
  plain->SetText("تونس 12");
  EXPECT_EQ(plain->object().GetComponent<ArabicInput>()->displayCopy()->text, "تونس 12");

  ui::InputField* secret = MakeInput(true, ui::InputField::ContentType::Password);
  // Two Arabic letters and three digits take seven bytes in UTF-8, but the mask must show five
  // stars, one for each character.
  secret->SetText("سر123");
  EXPECT_EQ(secret->object().GetComponent<ArabicInput>()->displayCopy()->text, "*****");
}

}  // namespace
}  // namespace kivo
