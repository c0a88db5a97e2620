#pragma once
// Types a story out: the main label first, then, after a second, each child label in turn with
// a short pause after each. Under the Arabic locale a label's (shaped, display-order) text is
// revealed from its right end. A press of the pointer shows everything at once and sets
// isTextFinished, which the reader clears. Shown again after a hide, the story starts over.
// A text that a label receives while it is typed (its localised text arriving) is typed
// instead, from the start.
//
// Layout: {"type": "UiTextTypeWriter", "mainText": "@./Story#Label",
//          "childTexts": ["@./Line1#Label", "@./Line2#Label"], "speed": 0.05}
#include <string>
#include <vector>

#include "engine/runtime/component.h"

namespace kivo {

namespace ui {
class Label;
}

class UiTextTypeWriter : public Component {
  KIVO_COMPONENT(UiTextTypeWriter)
 public:
  static constexpr double kPauseAfterMain = 1.0;
  static constexpr double kPauseAfterChild = 0.6;

  Ref<ui::Label> mainText;
  std::vector<Ref<ui::Label>> childTexts;
  std::string storytext;  // the main label's full text
  float speed = 0.1f;     // seconds per character
  bool isTextFinished = false;

  template <class V>
  void Fields(V& v) {
    v.Field("mainText", mainText);
    v.Field("childTexts", childTexts);
    v.Field("speed", speed);
    v.Field("isTextFinished", isTextFinished);
    v.Op("Finish", &UiTextTypeWriter::Finish);
    v.Op("Restart", &UiTextTypeWriter::Restart);
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void OnEnable() override;
  void Update() override;
  void LateUpdate() override;

  // Shows every text in full and stops typing.
  void Finish();
  // Types the story again from the start (the main label's full text).
  void Restart();

 private:
  Task<> Story();
  Task<> Type(ui::Label* label, size_t child);
  void Begin();
  void TakeText();
  std::vector<std::string> childFull_;
  bool started_ = false;
  // The label being typed.
  Ref<ui::Label> typing_;
  size_t typingChild_ = 0;
  std::u32string full_;
  std::string written_;
  double typingStart_ = 0;
  size_t shown_ = 0;
};

}  // namespace kivo
