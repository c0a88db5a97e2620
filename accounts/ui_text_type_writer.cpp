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
constexpr size_t kMain = static_cast<size_t>(-1);
}

std::string UiTextTypeWriter::DidLoadLayout() {
  if (!mainText) return "mainText is required";
  if (speed < 0) return "speed must not be negative";
  return {};
}

void UiTextTypeWriter::Start() {
  if (ui::Label* main = mainText.Get()) storytext = main->text;
  childFull_.clear();
  for (auto& child : childTexts) {
    ui::Label* label = child.Get();
    childFull_.push_back(label ? label->text : std::string());
    if (label) label->object().SetActive(false);
  }
  StartTask(Story());
}

void UiTextTypeWriter::Update() {
  if (!isTextFinished && world().input().PointerPressedThisFrame()) Finish();
}

void UiTextTypeWriter::Finish() {
  StopAllTasks();
  if (ui::Label* main = mainText.Get()) main->text = storytext;
  for (size_t i = 0; i < childTexts.size(); ++i) {
    ui::Label* label = childTexts[i].Get();
    if (!label) continue;
    label->object().SetActive(true);
    if (i < childFull_.size()) label->text = childFull_[i];
  }
  isTextFinished = true;
}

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

Task<> UiTextTypeWriter::Type(ui::Label* label, size_t child) {
  if (!label) co_return;
  Ref<ui::Label> target(label);
  // Shown again, a label may have re-read its localised text: that is the text to type.
  const std::u32string full = ui::utf8::Decode(label->text);
  if (child != kMain && child < childFull_.size()) childFull_[child] = label->text;
  const bool fromRight = FixArabicText::IsArabicLocale();
  label->text.clear();
  const double start = world().time().time;
  size_t shown = 0;
  // Characters are due by elapsed time, so a slow frame shows several at once.
  while (shown < full.size()) {
    size_t due = full.size();
    if (speed > 0) {
      const double elapsed = world().time().time - start;
      due = std::min(full.size(), static_cast<size_t>(std::floor(elapsed / speed + 1e-6)));
    }
    if (due > shown) {
      shown = due;
      if (!target) co_return;
      target->text = ui::utf8::Encode(fromRight ? full.substr(full.size() - shown) : full.substr(0, shown));
    }
    if (shown < full.size()) co_await NextFrame{};
  }
}

}  // namespace kivo
