#pragma once
// Types a story out: the main label first, then, after a second, each child label in turn with
// a short pause after each. Under the Arabic locale a label's (shaped, display-order) text is
// revealed from its right end. A press of the pointer shows everything at once and sets
// isTextFinished, which the reader clears.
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
  }
  std::string DidLoadLayout() override;
  void Start() override;
  void Update() override;

  // Shows every text in full and stops typing.
  void Finish();

 private:
  Task<> Story();
  Task<> Type(ui::Label* label, size_t child);
  std::vector<std::string> childFull_;
};

}  // namespace kivo
