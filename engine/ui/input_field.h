#pragma once
// A text input. Typed text and text set from code both pass the content type's character
// rules and stop at characterLimit (counted in characters, not bytes). Password and PIN
// fields show one '*' per character. Keyboard text reaches the field that has focus.
// Typed Arabic is shown shaped and right to left while the value keeps the typed text; a
// single line longer than the field scrolls inside it.
#include <string>

#include "engine/render/draw_list.h"
#include "engine/runtime/enum_names.h"
#include "engine/runtime/event.h"
#include "engine/runtime/input.h"
#include "engine/ui/selectable.h"

namespace kivo::ui {

class Label;

class InputField : public Selectable, public Drawable {
  KIVO_COMPONENT(InputField)
 public:
  enum class ContentType {
    Standard,
    Autocorrected,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin
  };
  enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };

  Ref<Label> textComponent;  // shows the text (masked for passwords)
  Ref<Graphic> placeholder;  // shown while the text is empty
  ContentType contentType = ContentType::Standard;
  LineType lineType = LineType::SingleLine;
  int characterLimit = 0;        // 0: no limit
  float caretBlinkRate = 0.85f;  // blinks per second; 0 keeps it on
  float caretWidth = 4;
  StyleColor caretColor{0.1f, 0.12f, 0.16f, 1};
  bool readOnly = false;

  Event<std::string> onValueChanged;
  Event<std::string> onEndEdit;
  Event<std::string> onSelect;
  Event<std::string> onDeselect;

  template <class V>
  void Fields(V& v) {
    SelectableFields(v);
    v.Field("text", text_);
    v.Field("textComponent", textComponent);
    v.Field("placeholder", placeholder);
    v.Field("contentType", contentType);
    v.Field("lineType", lineType);
    v.Field("characterLimit", characterLimit);
    v.Field("caretBlinkRate", caretBlinkRate);
    v.Field("caretWidth", caretWidth);
    v.Field("caretColor", caretColor);
    v.Field("readOnly", readOnly);
    v.Field("onValueChanged", onValueChanged);
    v.Field("onEndEdit", onEndEdit);
    v.Field("onSelect", onSelect);
    v.Field("onDeselect", onDeselect);
    v.Op("SetText", &InputField::SetText);
    v.Op("ActivateInputField", &InputField::ActivateInputField);
    v.Op("DeactivateInputField", &InputField::DeactivateInputField);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void LateUpdate() override;

  const std::string& text() const { return text_; }
  // Filters and limits the text; onValueChanged when it changed.
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);
  // Changes the content type (a password field that shows its characters, and back).
  void SetContentType(ContentType type);
  // What the text label shows: the text, or one '*' per character when masked.
  std::string DisplayText() const;
  bool IsMasked() const;
  bool isFocused() const { return IsSelected(); }
  int caretPosition() const { return caret_; }
  void SetCaretPosition(int position);

  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(const PointerEventData& e) override;
  // Changes the limit; a text over the new limit is cut to it.
  void SetCharacterLimit(int limit);
  void OnSelect() override;
  void OnDeselect() override;
  // One frame of keyboard input while focused; true when the field used the Back key.
  bool ProcessKeyboard(const Input& input);
  // Inserts typed text at the caret, as far as the rules and the limit allow.
  void Insert(const std::string& typed);

  void Draw(DrawList&) override {}
  void DrawAfterChildren(DrawList& list) override;

 private:
  bool Accepts(const std::u32string& current, size_t at, char32_t c) const;
  std::string Sanitize(const std::string& value) const;
  void Changed(bool notify);
  void RefreshLabels();
  // The part [from, to) of a single line that fits the label's width with the caret in it.
  void Scroll(Label& l, const std::u32string& chars, int caret, float width, int& from, int& to);

  std::string text_;
  int caret_ = 0;
  float blinkTime_ = 0;
  std::string shown_;  // what the text label shows: shaped, masked, the stretch that fits
  std::string shownFor_;
  int shownCaret_ = -1;
  float shownWidth_ = -1;
  int shownCaret0_ = 0;  // the caret's index in shown_
  int scroll_ = 0;       // first shown character of a line longer than the field
  bool shownValid_ = false;
};

KIVO_ENUM_NAMES(InputField::ContentType, Standard, Autocorrected, IntegerNumber, DecimalNumber,
                Alphanumeric, Name, EmailAddress, Password, Pin)
KIVO_ENUM_NAMES(InputField::LineType, SingleLine, MultiLineSubmit, MultiLineNewline)

}  // namespace kivo::ui
