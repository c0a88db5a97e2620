/*
 * Start saves the full texts, then a task empties and retypes the labels one after another. The
 * state of the label in progress lives in members, not in the task, so LateUpdate can swap in a
 * newly arrived text and the running loop carries on with it from zero. Finish and Restart stop
 * the task and let go of the typed label before they write the saved texts back.
 */
#include "accounts/ui_text_type_writer.h"

#include <algorithm>
#include <cmath>

#include "accounts/fix_arabic_text.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/ui/label.h"
#include "engine/ui/utf8.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(UiTextTypeWriter)

namespace {
// Marks the main label where a child's index is expected; no real index reaches this value.
constexpr size_t kMain = static_cast<size_t>(-1);
}

std::string UiTextTypeWriter::DidLoadLayout() {
  if (!mainText) return "mainText is required";
  if (speed < 0) return "speed must not be negative";
  return {};
}

void UiTextTypeWriter::Start() {
  started_ = true;
  if (ui::Label* main = mainText.Get()) storytext = main->text;
  childFull_.clear();
  for (auto& child : childTexts) {
    ui::Label* label = child.Get();
    // A missing label still gets an entry, so childFull_ and childTexts share their indices.
    childFull_.push_back(label ? label->text : std::string());
  }
  Begin();
}

void UiTextTypeWriter::OnEnable() {
  // Hiding stopped the typing half-way.
  if (started_) Restart();
}

void UiTextTypeWriter::Restart() {
  StopAllTasks();
  typing_.Reset(nullptr);
  if (ui::Label* main = mainText.Get()) main->text = storytext;
  for (size_t i = 0; i < childTexts.size() && i < childFull_.size(); ++i)
    if (ui::Label* label = childTexts[i].Get()) label->text = childFull_[i];
  isTextFinished = false;
  Begin();
}

void UiTextTypeWriter::Begin() {
  for (auto& child : childTexts)
    if (ui::Label* label = child.Get()) label->object().SetActive(false);
  StartTask(Story());
}

void UiTextTypeWriter::Update() {
  if (!isTextFinished && world().input().PointerPressedThisFrame()) Finish();
}

void UiTextTypeWriter::Finish() {
  StopAllTasks();
  // Let go before the full text is written, or LateUpdate would take it for a new arrival and
  // empty the label again.
  typing_.Reset(nullptr);
  if (ui::Label* main = mainText.Get()) main->text = storytext;
  for (size_t i = 0; i < childTexts.size(); ++i) {
    ui::Label* label = childTexts[i].Get();
    if (!label) continue;
    label->object().SetActive(true);
    if (i < childFull_.size()) label->text = childFull_[i];
  }
  isTextFinished = true;
}

// Reaching the end leaves isTextFinished as it was, so a later press still runs Finish.
Task<> UiTextTypeWriter::Story() {
  co_await Type(mainText.Get(), kMain);
  co_await WaitSeconds{kPauseAfterMain};
  for (size_t i = 0; i < childTexts.size(); ++i) {
    ui::Label* label = childTexts[i].Get();
    if (!label) continue;
    label->object().SetActive(true);
    co_await Type(label, i);
    co_await WaitSeconds{kPauseAfterChild};
  }
}

void UiTextTypeWriter::LateUpdate() {
  // Checked before the frame is drawn, so the arriving full text never shows.
  if (ui::Label* label = typing_.Get(); label && label->text != written_) TakeText();
}

void UiTextTypeWriter::TakeText() {
  ui::Label* label = typing_.Get();
  if (!label) return;
  // Decoded to whole code points, so a partial reveal never cuts a multi-byte character.
  full_ = ui::utf8::Decode(label->text);
  if (typingChild_ == kMain) {
    storytext = label->text;
  } else if (typingChild_ < childFull_.size()) {
    childFull_[typingChild_] = label->text;
  }
  label->text.clear();
  written_.clear();
  typingStart_ = world().time().time;
  shown_ = 0;
}

Task<> UiTextTypeWriter::Type(ui::Label* label, size_t child) {
  if (!label) co_return;
  typing_.Reset(label);
  typingChild_ = child;
  TakeText();
  const bool fromRight = FixArabicText::IsArabicLocale();
  // Characters are due by elapsed time, so a slow frame shows several at once.
  while (shown_ < full_.size()) {
    co_await NextFrame{};
    ui::Label* target = typing_.Get();
    if (!target) co_return;
    size_t due = full_.size();
    if (speed > 0) {
      const double elapsed = world().time().time - typingStart_;
      // At speed 0.1f, 0.3 s gives a quotient just under 3; the small addend lets the third
      // character show on time.
      due = std::min(full_.size(), static_cast<size_t>(std::floor(elapsed / speed + 1e-6)));
    }
    if (due > shown_) {
      shown_ = due;
      written_ = ui::utf8::Encode(fromRight ? full_.substr(full_.size() - shown_)
                                            : full_.substr(0, shown_));
      target->text = written_;
    }
  }
  typing_.Reset(nullptr);
}

}  // namespace kivo
