/*
 * Mirrors the text an input field displays into a second label built at start. Start makes the
 * field's own label transparent, builds the copy beside it and subscribes to value changes, while
 * LateUpdate catches changes that raise no event. Both paths end in Refresh, which keeps the text
 * it last drew in shownSource_, so a frame with nothing new costs one comparison. Text flows one
 * way, from the input to the copy.
 */
#include "accounts/arabic_input.h"

#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/text/arabic_fixer.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "engine/ui/rect_transform.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(ArabicInput)

ArabicInput::~ArabicInput() {
  // The input may have gone first; its listeners went with it.
  if (auto* input = input_.Get(); input && listener_)
    input->onValueChanged.RemoveListener(listener_);
}

std::string ArabicInput::DidLoadLayout() {
  auto* input = object().GetComponent<ui::InputField>();
  if (!input) return "needs an InputField on the same object";
  if (!input->textComponent) return "the InputField needs a textComponent";
  return {};
}

void ArabicInput::Start() {
  input_.Reset(object().GetComponent<ui::InputField>());
  ui::Label* source = input_ ? input_->textComponent.Get() : nullptr;
  if (!source) {
    log::Error("ArabicInput needs an InputField with a text label on " + object().Path() + ".");
    return;
  }
  // Only the alpha changes. The label object stays in place, because its parent, rect and font
  // settings are read below to build the copy.
  source->color.a = 0;

  // The copy stands where the label stands: under the same parent (the input itself in the
  // shared input prefab), with the same rect moved right.
  Object* parent = source->object().parent() ? source->object().parent() : &object();
  Object* copyObject = world().CreateObject(source->object().name() + " (Arabic)", parent);
  auto& rt = ui::RectOf(*copyObject);
  if (auto* from = source->object().GetComponent<ui::RectTransform>()) {
    rt.anchorMin = from->anchorMin;
    rt.anchorMax = from->anchorMax;
    rt.pivot = from->pivot;
    rt.anchoredPosition = from->anchoredPosition;
    rt.sizeDelta = from->sizeDelta;
  }
  // A label anchored at x = 10 gets its copy at x = 33; the source's own rect is not moved.
  rt.anchoredPosition.x += kCopyOffset;
  auto* copy = copyObject->AddComponent<ui::Label>();
  copy->font = source->font;
  copy->fontSize = source->fontSize;
  copy->alignment = source->alignment;
  copy->lineSpacing = source->lineSpacing;
  copy->wrapping = source->wrapping;
  copy->resizeTextForBestFit = source->resizeTextForBestFit;
  copy->resizeTextMinSize = source->resizeTextMinSize;
  copy->resizeTextMaxSize = source->resizeTextMaxSize;
  // The copy lies over much of the input's area, so it must not take presses meant for the field.
  copy->raycastTarget = false;
  copy->color = kivo::Color{0, 0, 0, 1};
  copy_.Reset(copy);

  // The listener holds a Ref and not a bare this, so a call that comes after the component is gone
  // finds it empty and does nothing.
  Ref<ArabicInput> self(this);
  listener_ = input_->onValueChanged.AddListener([self](std::string) {
    if (self) self->Refresh();
  });
  // Set last, so that LateUpdate stays idle when Start gave up above for want of a label.
  started_ = true;
  Refresh();
}

void ArabicInput::LateUpdate() {
  // Values set without notification (filled from the store) show too.
  if (started_ && input_ && input_->DisplayText() != shownSource_) Refresh();
}

void ArabicInput::Refresh() {
  ui::Label* copy = copy_.Get();
  if (!copy || !input_) return;
  shownSource_ = input_->DisplayText();
  copy->text = arabic ? text::ArabicFixer::Fix(shownSource_, /*keepDiacritics=*/false,
                                               /*hinduDigits=*/false)
                      : shownSource_;
  // Decided from the text as it is shown, so Latin input stays left to right even while arabic is
  // set.
  copy->rightToLeft = arabic && text::ArabicFixer::ContainsArabic(copy->text);
}

}  // namespace kivo
