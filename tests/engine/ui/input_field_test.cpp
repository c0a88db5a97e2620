/*
 * Checks how a text field filters, masks, shapes and scrolls its text, and in which order it
 * reports focus, changes and the end of an edit. MakeField builds a field with its text and
 * placeholder labels and lets its listeners append to the shared log, so a test can compare a
 * whole sequence of events as strings and clear it between stages. Text gets in through calls on
 * the field, through simulated keyboard input that goes to whichever field has the focus, or
 * through TypeInto, which runs from focus to the end of the edit in one call.
 */
#include "engine/ui/input_field.h"

#include <gtest/gtest.h>

#include "engine/ui/label.h"
#include "engine/ui/scroll_rect.h"
#include "tests/engine/ui/ui_fixture.h"

namespace kivo::ui::test {
namespace {

class InputFieldTest : public UiTest {
 protected:
  // A limit of 0 means no limit.
  InputField* MakeField(const std::string& name, Vec2 pos, InputField::ContentType type,
                        int limit = 0) {
    Object* o = Panel(canvas, name, pos, {800, 150});
    Object* text = Rect(o, "Text", {0, 0}, {1, 1}, {}, {});
    auto* label = text->AddComponent<Label>();
    // Both labels fill the field and lie in front of it, so they are kept out of ray casts and a
    // press lands on the field.
    label->raycastTarget = false;
    Object* hint = Rect(o, "Placeholder", {0, 0}, {1, 1}, {}, {});
    auto* placeholder = hint->AddComponent<Label>();
    placeholder->text = "Type here";
    placeholder->raycastTarget = false;
    auto* f = o->AddComponent<InputField>();
    f->textComponent.Reset(label);
    f->placeholder.Reset(placeholder);
    f->contentType = type;
    f->characterLimit = limit;
    f->onValueChanged.AddListener([this](const std::string& t) { log.push_back("changed:" + t); });
    f->onEndEdit.AddListener([this](const std::string& t) { log.push_back("end:" + t); });
    // The select and deselect events pass a string as well, which the log leaves out.
    f->onSelect.AddListener([this](const std::string&) { log.push_back("select"); });
    f->onDeselect.AddListener([this](const std::string&) { log.push_back("deselect"); });
    return f;
  }
  // Text and keys are given to the world's input, not to a field: without a focused field they
  // reach none. The step lets the field take them in before the test looks.
  void Type(const std::string& text) {
    world().input().TextEntered(text);
    h.Step();
  }
  void Key(kivo::Key key) {
    world().input().KeyPressed(key);
    h.Step();
  }
  std::vector<std::string> log;
};

TEST_F(InputFieldTest, ContentTypesFilterTypedAndSetText) {
  using T = InputField::ContentType;
  struct Case {
    T type;
    int limit;
    const char* typed;
    const char* expected;
  };
  // A minus is kept at the front only, so "-12a3-4" gives "-1234"; a second decimal point is
  // dropped, as are a second '@', a space and a repeated dot in an address. The limit counts what
  // passes the filter: "12a345" with limit 4 gives "1234", not "123".
  const Case cases[] = {
      {T::Standard, 0, "Ali Ben Salah", "Ali Ben Salah"},
      {T::IntegerNumber, 0, "-12a3-4", "-1234"},
      {T::DecimalNumber, 0, "3.1.4x", "3.14"},
      {T::Pin, 4, "12a345", "1234"},
      {T::Alphanumeric, 0, "ab_c 9é", "abc9"},
      {T::EmailAddress, 0, "ali..ben @mail@x.tn", "ali.ben@mailx.tn"},
      {T::Standard, 5, "école primaire", "école"},  // characters, not bytes
      {T::Standard, 3, "تونس", "تون"},
      {T::Password, 6, "pässwörd", "pässwö"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    InputField* typed = MakeField("Typed", {0, 0}, c.type, c.limit);
    typed->Select();
    // Typed and set text have to come out the same, so each case runs through Insert and through
    // SetText on a field of its own.
    typed->Insert(c.typed);
    EXPECT_EQ(typed->text(), c.expected);
    InputField* set = MakeField("Set", {0, 0}, c.type, c.limit);
    set->SetText(c.typed);
    EXPECT_EQ(set->text(), c.expected);
    // Fields of all cases share one place, so the finished pair is hidden before the next is made.
    typed->object().SetActive(false);
    set->object().SetActive(false);
  }
}

TEST_F(InputFieldTest, PasswordAndPinShowOneStarPerCharacter) {
  InputField* f = MakeField("Password", {0, 0}, InputField::ContentType::Password);
  h.Step();
  EXPECT_TRUE(f->placeholder->enabled());
  f->SetText("sécu1");
  h.Step();
  // Five stars for five characters, although "é" takes two bytes in UTF-8.
  EXPECT_EQ(f->textComponent->text, "*****");
  EXPECT_FALSE(f->placeholder->enabled());
  EXPECT_EQ(TextOf(f->object()), "sécu1");
  // Showing the characters (a "show password" switch) redraws them.
  f->SetContentType(InputField::ContentType::Standard);
  // No step comes before this check: changing the content type redraws the text itself.
  EXPECT_EQ(f->textComponent->text, "sécu1");
}

TEST_F(InputFieldTest, KeyboardReachesTheFocusedFieldUntilFocusIsLost) {
  InputField* email = MakeField("Email", {0, 1000}, InputField::ContentType::EmailAddress, 10);
  InputField* code = MakeField("Code", {0, 600}, InputField::ContentType::Pin, 4);
  h.Step();
  Press({100, 1050});
  Release({100, 1050});
  EXPECT_TRUE(email->isFocused());
  Type("ali@kivo.tn and more");  // stops at the limit
  EXPECT_EQ(email->text(), "ali@kivo.t");
  Key(kivo::Key::Backspace);
  EXPECT_EQ(email->text(), "ali@kivo.");
  // Text entered in one call gives one change event, already cut at the limit.
  EXPECT_EQ(log, (std::vector<std::string>{"select", "changed:ali@kivo.t", "changed:ali@kivo."}));
  log.clear();

  Key(kivo::Key::Tab);  // on to the next field
  EXPECT_FALSE(email->isFocused());
  EXPECT_TRUE(code->isFocused());
  // The old field ends its edit and loses the focus before the new one is selected.
  EXPECT_EQ(log, (std::vector<std::string>{"end:ali@kivo.", "deselect", "select"}));
  log.clear();

  Type("9876");
  Key(kivo::Key::Enter);
  EXPECT_FALSE(code->isFocused());
  EXPECT_EQ(log, (std::vector<std::string>{"changed:9876", "end:9876", "deselect"}));
  log.clear();

  // A tap elsewhere ends the edit; the Back key too, and the field says it used it.
  Press({100, 650});
  Release({100, 650});
  EXPECT_TRUE(code->isFocused());
  Press({1300, 2000});
  // The press alone takes the focus away, before the release.
  EXPECT_FALSE(code->isFocused());
  Release({1300, 2000});
  Press({100, 650});
  Release({100, 650});
  world().input().KeyPressed(kivo::Key::Back);
  h.Step();
  EXPECT_FALSE(code->isFocused());
  EXPECT_TRUE(BackConsumedByField(world()));
  // The mark holds for one frame; a step without the Back key clears it.
  h.Step();
  EXPECT_FALSE(BackConsumedByField(world()));
}

TEST_F(InputFieldTest, FocusComesWithTheTapNotWithADragStartingOnTheField) {
  Object* view = Panel(canvas, "Form", {0, 0}, {800, 1000});
  auto* scroll = view->AddComponent<ScrollRect>();
  Object* content = Rect(view, "Content", {0, 1}, {1, 1}, {}, {0, 3000}, {.5f, 1});
  scroll->content.Reset(&RectOf(*content));
  scroll->inertia = false;
  InputField* f = MakeField("Field", {0, 0}, InputField::ContentType::Standard);
  f->object().SetParent(content);
  auto& rt = RectOf(f->object());
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 1};
  rt.anchoredPosition = {0, -200};
  h.Step();
  // 75 is half the field's height of 150, so the press lands in its middle.
  Vec2 at = {100, ScreenRect(f->object()).y + 75};
  Press(at);
  // A press may still become a drag, so the field waits for the release before it takes the focus.
  EXPECT_FALSE(f->isFocused());
  MoveTo(at + Vec2{0, 100});
  Release(at + Vec2{0, 100});
  EXPECT_FLOAT_EQ(scroll->content->anchoredPosition.y, 100);
  EXPECT_FALSE(f->isFocused());
  EXPECT_TRUE(Tap(world(), f->object()));
  EXPECT_TRUE(f->isFocused());
  f->SetText("abcdef");
  // A lower limit also cuts the text that is already there.
  f->SetCharacterLimit(4);
  EXPECT_EQ(f->text(), "abcd");
}

TEST_F(InputFieldTest, TypeIntoFocusesReplacesAndEndsTheEdit) {
  InputField* f = MakeField("Nick", {0, 0}, InputField::ContentType::Standard, 8);
  f->SetTextWithoutNotify("old");
  EXPECT_TRUE(log.empty());
  ASSERT_TRUE(TypeInto(world(), *f, "a nickname too long"));
  // "old" is replaced, not added to, and the space counts towards the limit of 8.
  EXPECT_EQ(f->text(), "a nickna");
  EXPECT_EQ(log,
            (std::vector<std::string>{"select", "changed:a nickna", "end:a nickna", "deselect"}));
  f->interactable = false;
  // A field that is off is not typed into, and the caller is told so.
  EXPECT_FALSE(TypeInto(world(), *f, "x"));
}

// What a field draws for what was typed; the value is always what was typed.
TEST_F(InputFieldTest, TypedArabicIsDrawnShapedAndRightToLeftWhileTheValueStaysTyped) {
  using T = InputField::ContentType;
  struct Case {
    const char* what;
    T type;
    const char* typed;
    const char* shown;
    bool rightToLeft;
  };
  // The shown text holds the Arabic letters in their joined forms and in drawing order, so the
  // last letter typed comes first. In the nickname lam and alef share one form, which makes three
  // shown characters out of four typed ones. A masked password is not marked right to left, as
  // only stars are drawn.
  const Case cases[] = {
      {"latin", T::Standard, "Ali", "Ali", false},
      {"arabic nickname", T::Name, "سلام", "م\uFEFC\uFEB3", true},
      {"diacritics are not drawn", T::Standard, "مَرْحَبًا", "ﺎﺒﺣﺮﻣ", true},
      {"mixed", T::Standard, "Tunis تونس", "Tunis ﺲﻧﻮﺗ", true},
      {"a password stays masked", T::Password, "سلام", "****", false},
  };
  for (const auto& c : cases) {
    InputField* f = MakeField(c.what, {0, 0}, c.type);
    h.Step();
    ASSERT_TRUE(TypeInto(world(), *f, c.typed)) << c.what;
    h.Step();
    EXPECT_EQ(f->text(), c.typed) << c.what;
    EXPECT_EQ(f->textComponent->text, c.shown) << c.what;
    EXPECT_EQ(f->textComponent->rightToLeft, c.rightToLeft) << c.what;
    // Drawing again (a frame later, or after the text came back from the store) keeps it.
    f->SetTextWithoutNotify(f->text());
    h.Step();
    EXPECT_EQ(f->textComponent->text, c.shown) << c.what;
    f->object().SetActive(false);
  }
}

TEST_F(InputFieldTest, ALongLineScrollsInsideTheFieldAndFollowsTheCaret) {
  InputField* f = MakeField("Email", {0, 0}, InputField::ContentType::Standard);
  h.Step();
  const std::string text = "a.very.long.address.that.never.fits@example-domain.com";
  f->SetText(text);
  h.Step();
  Label* label = f->textComponent.Get();
  float width = label->object().GetComponent<RectTransform>()->rect().width;
  // The end (where the caret is) shows; the beginning scrolled out.
  EXPECT_LE(label->PreferredSize(0).x, width);
  // The label holds just the part that fits, while the field keeps the whole text.
  EXPECT_LT(label->text.size(), text.size());
  // The shown part has to be an unbroken tail of the text. Sizes are in bytes, which equal
  // characters here because the text is plain ASCII.
  EXPECT_EQ(text.substr(text.size() - label->text.size()), label->text);
  // Home brings the beginning back.
  ASSERT_TRUE(TypeInto(world(), *f, text));
  // TypeInto has ended its edit, so the field needs the focus again before Home can reach it.
  f->ActivateInputField();
  h.Step();
  Key(kivo::Key::Home);
  h.Step();
  // After Home the shown part is an unbroken head of the text instead.
  EXPECT_EQ(text.substr(0, label->text.size()), label->text);
  EXPECT_LE(label->PreferredSize(0).x, width);
  EXPECT_EQ(f->text(), text);
}

}  // namespace
}  // namespace kivo::ui::test
