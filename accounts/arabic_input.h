#pragma once
// Typed Arabic shown joined and in display order. The input's own text label turns invisible
// and a copy of it, 23 units to the right in opaque black, shows what the player typed,
// shaped (without diacritics) when `arabic` is set. The input's value stays as typed.
// Masked fields (passwords, PINs) show their mask, never the typed text.
//
// Layout: on an InputField's object, {"type": "ArabicInput"}.
#include <string>

#include "engine/runtime/component.h"

namespace kivo {

namespace ui {
class InputField;
class Label;
}  // namespace ui

class ArabicInput : public Component {
  KIVO_COMPONENT(ArabicInput)
 public:
  static constexpr float kCopyOffset = 23;

  bool arabic = true;

  ~ArabicInput() override;

  template <class V>
  void Fields(V& v) {
    v.Field("arabic", arabic);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void LateUpdate() override;

  // The display copy, made at start.
  ui::Label* displayCopy() const { return copy_.Get(); }

 private:
  void Refresh();
  Ref<ui::InputField> input_;
  Ref<ui::Label> copy_;
  std::string shownSource_;
  int listener_ = 0;
  bool started_ = false;
};

}  // namespace kivo
