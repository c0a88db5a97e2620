/*
 * Keeps an editable UTF-8 string with a caret counted in characters, and shows it through a label.
 * Typed text comes in through ProcessKeyboard and Insert, text from code through SetText; both end
 * in Changed, which refreshes the label and then tells listeners. RefreshLabels turns text_ into
 * what is shown (masked, shaped, scrolled) and records where the caret falls in that copy, and
 * DrawAfterChildren hands this index to the label to place the caret. LateUpdate refreshes every
 * frame, which picks up caret moves and a changed label width.
 */
#include "engine/ui/input_field.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/text/arabic_fixer.h"
#include "engine/ui/event_system.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_pass.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/utf8.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(InputField)

namespace {
constexpr std::u32string_view kEmailSpecials = U"!#$%&'*+-/=?^_`{|}~";
bool IsDigit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool IsAsciiLetter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
}  // namespace

std::string InputField::DidLoadLayout() {
  if (characterLimit < 0) return "characterLimit must be 0 (no limit) or more";
  text_ = Sanitize(text_);
  return {};
}

void InputField::Awake() {
  Selectable::Awake();
  text_ = Sanitize(text_);
  caret_ = static_cast<int>(utf8::Length(text_));
  RefreshLabels();
}

bool InputField::IsMasked() const {
  return contentType == ContentType::Password || contentType == ContentType::Pin;
}

std::string InputField::DisplayText() const {
  if (!IsMasked()) return text_;
  return std::string(utf8::Length(text_), '*');
}

// Tells whether c may go in at index at of cur, which does not contain c yet. It judges one
// character at a time, so unfinished values such as a lone "-" or "." pass in a decimal field, and
// readers of the text must expect them.
bool InputField::Accepts(const std::u32string& cur, size_t at, char32_t c) const {
  if (c < 0x20 || c == 0x7F) return c == '\n' && lineType == LineType::MultiLineNewline;
  switch (contentType) {
    case ContentType::Standard:
    case ContentType::Autocorrected:
    case ContentType::Name:
    case ContentType::Password:
      return true;
    case ContentType::IntegerNumber:
      if (c == '-') return at == 0 && cur.find(U'-') == std::u32string::npos;
      // No digit goes in front of a minus: with "-5" and at 0, a 3 would give "3-5".
      return IsDigit(c) && !(at == 0 && !cur.empty() && cur[0] == '-');
    case ContentType::DecimalNumber:
      if (c == '-') return at == 0 && cur.find(U'-') == std::u32string::npos;
      if (c == '.') return cur.find(U'.') == std::u32string::npos;
      return IsDigit(c) && !(at == 0 && !cur.empty() && cur[0] == '-');
    case ContentType::Alphanumeric:
      return IsDigit(c) || IsAsciiLetter(c);
    case ContentType::Pin:
      return IsDigit(c);
    case ContentType::EmailAddress:
      if (IsDigit(c) || IsAsciiLetter(c)) return true;
      if (c == '@') return cur.find(U'@') == std::u32string::npos;
      if (c == '.') return !(at > 0 && cur[at - 1] == '.') && !(at < cur.size() && cur[at] == '.');
      return kEmailSpecials.find(c) != std::u32string_view::npos;
  }
  return false;
}

// Replays the value as if typed at the end, skipping refused characters instead of stopping. In an
// integer field with limit 3, "1-2a34" becomes "123": the limit counts accepted characters.
std::string InputField::Sanitize(const std::string& value) const {
  std::u32string in = utf8::Decode(value), out;
  size_t limit = characterLimit > 0 ? static_cast<size_t>(characterLimit) : SIZE_MAX;
  for (char32_t c : in) {
    if (out.size() >= limit) break;
    if (Accepts(out, out.size(), c)) out.push_back(c);
  }
  return utf8::Encode(out);
}

void InputField::SetText(std::string value) {
  std::string clean = Sanitize(value);
  // Comparing the cleaned text means that a listener which sets the same value again raises no
  // second event.
  if (clean == text_) return;
  text_ = std::move(clean);
  caret_ = static_cast<int>(utf8::Length(text_));
  Changed(true);
}

void InputField::SetTextWithoutNotify(std::string value) {
  text_ = Sanitize(value);
  caret_ = static_cast<int>(utf8::Length(text_));
  Changed(false);
}

void InputField::SetContentType(ContentType type) {
  contentType = type;
  // The content type is not among the values RefreshLabels compares, so without this the label
  // would keep its stars, or its plain text, after a switch.
  shownValid_ = false;
  scroll_ = 0;
  RefreshLabels();
}

void InputField::SetCaretPosition(int position) {
  caret_ = std::clamp(position, 0, static_cast<int>(utf8::Length(text_)));
  blinkTime_ = 0;
}

void InputField::Changed(bool notify) {
  blinkTime_ = 0;
  RefreshLabels();
  if (notify) onValueChanged.Invoke(text_);
}

// Filters each character against the text as it grows and raises one event for the whole
// insertion. With "12", the caret at 1, an integer field and limit 4, typing "a345" skips the a,
// inserts 3 and 4, then stops: "1342" with the caret at 3.
void InputField::Insert(const std::string& typed) {
  if (readOnly || typed.empty()) return;
  std::u32string cur = utf8::Decode(text_);
  size_t at = std::min(static_cast<size_t>(std::max(caret_, 0)), cur.size());
  size_t limit = characterLimit > 0 ? static_cast<size_t>(characterLimit) : SIZE_MAX;
  bool changed = false;
  for (char32_t c : utf8::Decode(typed)) {
    if (cur.size() >= limit) break;  // the rest of an over-long text is dropped
    if (!Accepts(cur, at, c)) continue;
    cur.insert(cur.begin() + static_cast<std::ptrdiff_t>(at), c);
    ++at;
    changed = true;
  }
  if (!changed) return;
  text_ = utf8::Encode(cur);
  caret_ = static_cast<int>(at);
  Changed(true);
}

bool InputField::ProcessKeyboard(const Input& input) {
  if (!isFocused()) return false;
  if (!input.TextThisFrame().empty()) Insert(input.TextThisFrame());
  // Removes the character at from and leaves the caret there, so Backspace passes the index before
  // the caret and Delete the caret itself. Delete at the end of the text is out of range and does
  // nothing.
  auto erase = [&](int from) {
    if (readOnly) return;
    std::u32string cur = utf8::Decode(text_);
    if (from < 0 || from >= static_cast<int>(cur.size())) return;
    cur.erase(static_cast<size_t>(from), 1);
    text_ = utf8::Encode(cur);
    caret_ = from;
    Changed(true);
  };
  int length = static_cast<int>(utf8::Length(text_));
  if (input.KeyDown(Key::Backspace) && caret_ > 0) erase(caret_ - 1);
  if (input.KeyDown(Key::Delete)) erase(caret_);
  if (input.KeyDown(Key::Left)) SetCaretPosition(caret_ - 1);
  if (input.KeyDown(Key::Right)) SetCaretPosition(caret_ + 1);
  if (input.KeyDown(Key::Home)) SetCaretPosition(0);
  if (input.KeyDown(Key::End)) SetCaretPosition(length);
  if (input.KeyDown(Key::Enter)) {
    if (lineType == LineType::MultiLineNewline)
      Insert("\n");
    else
      DeactivateInputField();
  }
  // Focus is asked for again because Enter may have ended it just above; Back is then not reported
  // as used.
  if (input.KeyDown(Key::Back) && isFocused()) {
    DeactivateInputField();
    return true;
  }
  return false;
}

void InputField::OnPointerClick(const PointerEventData&) {
  ActivateInputField();
}

// Filters the whole text again, so characters that a changed content type no longer accepts go
// too, not just the surplus.
void InputField::SetCharacterLimit(int limit) {
  characterLimit = std::max(0, limit);
  std::string clean = Sanitize(text_);
  if (clean == text_) return;
  text_ = std::move(clean);
  caret_ = std::min(caret_, static_cast<int>(utf8::Length(text_)));
  Changed(true);
}

void InputField::ActivateInputField() {
  if (!IsActiveAndEnabled() || !IsInteractable()) return;
  if (auto* es = EventSystem::Of(world())) es->SetSelected(this);
}

void InputField::DeactivateInputField() {
  if (!isFocused()) return;
  if (auto* es = EventSystem::Of(world()))
    es->SetSelected(nullptr);
  else
    OnDeselect();
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  caret_ = static_cast<int>(utf8::Length(text_));
  blinkTime_ = 0;
  onSelect.Invoke(text_);
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  onEndEdit.Invoke(text_);
  onDeselect.Invoke(text_);
}

void InputField::RefreshLabels() {
  Label* l = textComponent.Get();
  float width = 0;
  if (l) {
    if (auto* rt = l->object().GetComponent<RectTransform>()) width = rt->rect().width;
  }
  // Anything else that alters the shown text must clear shownValid_, as SetContentType does.
  if (!shownValid_ || text_ != shownFor_ || caret_ != shownCaret_ || width != shownWidth_) {
    shownFor_ = text_;
    shownCaret_ = caret_;
    shownWidth_ = width;
    shownValid_ = true;
    // Typed Arabic is drawn joined and right to left; text_ stays what was typed, so the
    // value read, stored and sent is never the shaped copy.
    std::string shown = DisplayText();
    bool rtl = !IsMasked() && text::ArabicFixer::ContainsArabic(shown);
    if (rtl) shown = text::ArabicFixer::Fix(shown, false);
    std::u32string chars = utf8::Decode(shown);
    // In a right-to-left line of 6 shown characters, caret_ 2 becomes display index 4.
    int n = static_cast<int>(chars.size());
    // Display order runs against the typing order in a right-to-left line.
    int caret = std::clamp(rtl ? n - caret_ : caret_, 0, n);
    int from = 0, to = n;
    if (l) {
      // Set before Scroll, which measures through the label and so with this direction.
      l->rightToLeft = rtl;
      if (lineType == LineType::SingleLine && width > 0) Scroll(*l, chars, caret, width, from, to);
    }
    shownCaret0_ = caret - from;
    shown_ = utf8::Encode(chars.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
    // Scroll leaves its last trial string in the label, so the final text has to be written after
    // it.
    if (l) l->text = shown_;
  }
  if (Graphic* p = placeholder.Get()) {
    bool show = text_.empty();
    if (p->enabled() != show) p->SetEnabled(show);
  }
}

// Example with 10 characters of equal width and room for 4: with scroll_ 2 and the caret at 8,
// from moves up to 4 and the window is [4, 8). If the caret then goes back to 6, from stays 4 and
// the same stretch remains in view.
void InputField::Scroll(Label& l, const std::u32string& chars, int caret, float width, int& from,
                        int& to) {
  auto fits = [&](int a, int b) {
    l.text = utf8::Encode(chars.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
    return l.PreferredSize(0).x <= width;
  };
  int n = static_cast<int>(chars.size());
  if (fits(0, n)) {
    scroll_ = 0;
    from = 0;
    to = n;
    return;
  }
  // A single line longer than the field shows the stretch around the caret: the window
  // moves only as far as the caret needs, so the text does not jump while it is edited.
  from = std::clamp(scroll_, 0, caret);
  while (from < caret && !fits(from, caret)) ++from;
  to = caret;
  while (to < n && fits(from, to + 1)) ++to;
  // With room left at the end, the window slides back to show more of the beginning.
  while (to == n && from > 0 && fits(from - 1, to)) --from;
  scroll_ = from;
}

void InputField::LateUpdate() {
  Selectable::LateUpdate();
  // Unscaled time keeps the caret blinking while the game's time is slowed or stopped.
  if (isFocused()) blinkTime_ += world().time().unscaledDeltaTime;
  RefreshLabels();
}

void InputField::DrawAfterChildren(DrawList& list) {
  if (!isFocused() || readOnly || !enabled()) return;
  // At 0.85 blinks per second a cycle lasts about 1.18 seconds, and the caret shows for its first
  // half. Setting blinkTime_ to 0 therefore makes it visible at once after an edit or a move.
  if (caretBlinkRate > 0 && std::fmod(blinkTime_ * caretBlinkRate, 1.f) >= 0.5f) return;
  Label* l = textComponent.Get();
  if (!l || !l->object().activeInHierarchy()) return;
  EnsureLayout(object());
  Vec2 bottom;
  float height = 0;
  if (!l->CaretPosition(shownCaret0_, bottom, height)) return;
  DrawItem item;
  item.kind = DrawItem::Kind::Solid;
  item.color = caretColor;
  item.color.a *= GroupAlpha(object());
  CanvasQuad(l->object(), {bottom.x - caretWidth * 0.5f, bottom.y, caretWidth, height}, item.quad);
  item.rect = {item.quad[0].x, item.quad[0].y, item.quad[2].x - item.quad[0].x,
               item.quad[2].y - item.quad[0].y};
  list.Add(std::move(item));
}

}  // namespace kivo::ui
