#pragma once
// Text in a rect: font (DejaVu Sans regular or bold), size, colour, alignment, line spacing,
// wrapping and best fit between a smallest and a largest size. A localised-string reference
// takes the text from the selected locale and follows locale changes. The text is rasterised
// once (white, tinted when drawn) and kept until the text, font, size or rect change.
#include <memory>
#include <string>
#include <vector>

#include "engine/image/image.h"
#include "engine/text/localized_string.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"

namespace kivo::ui {

class Label : public Graphic {
  KIVO_COMPONENT(Label)
 public:
  std::string text;
  std::string font;  // "" or "DejaVuSans": regular; "DejaVuSans-Bold": bold
  float fontSize = 48;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1;
  bool wrapping = true;
  bool resizeTextForBestFit = false;
  float resizeTextMinSize = 10;
  float resizeTextMaxSize = 120;
  // The text is a right-to-left paragraph already in display order (shaped Arabic).
  bool rightToLeft = false;
  text::LocalizedString localizedString;

  Label();
  ~Label() override;

  template <class V>
  void Fields(V& v) {
    v.Field("text", text);
    v.Field("font", font);
    v.Field("fontSize", fontSize);
    v.Field("color", color);
    v.Field("alignment", alignment);
    v.Field("lineSpacing", lineSpacing);
    v.Field("wrapping", wrapping);
    v.Field("resizeTextForBestFit", resizeTextForBestFit);
    v.Field("resizeTextMinSize", resizeTextMinSize);
    v.Field("resizeTextMaxSize", resizeTextMaxSize);
    v.Field("rightToLeft", rightToLeft);
    v.Field("localizedString", localizedString);
    v.Field("raycastTarget", raycastTarget);
    v.Op("SetText", &Label::SetText);
  }
  std::string DidLoadLayout() override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void SetText(std::string value) { text = std::move(value); }
  // Points the label at a string table entry and shows it in the selected locale.
  void SetLocalizedString(text::LocalizedString ref);
  // Re-reads the localised text (locale changes call this).
  void RefreshLocalizedText();

  // The size the text wants: its widest line, and the height of its lines wrapped to width
  // (no wrapping when width <= 0).
  Vec2 PreferredSize(float width) const;
  bool LayoutSizes(int axis, float& min, float& preferred) override;
  // Where the caret before character index (of the shown text) stands: the bottom of its
  // line in the label's own space, and the line height.
  bool CaretPosition(int index, Vec2& bottom, float& height);
  // The font size used after best fit, as of the last draw or measure.
  float ShownFontSize();
  // The rasterised text (white), built on demand; null for empty text.
  std::shared_ptr<const ImageData> Rendered();

 protected:
  void DrawGraphic(DrawList& list) override;

 private:
  struct Cache;
  void Build();
  std::unique_ptr<Cache> cache_;
  int localeSubscription_ = 0;
};

}  // namespace kivo::ui
