/*
 * Lays out text for its rect, rasterises it in white and draws it tinted. Drawing goes from
 * DrawGraphic through Rendered to Build, and the layout and the raster are reused while their
 * inputs stay the same. PreferredSize keeps a separate measurement, since the layout pass may ask
 * about other widths than the one drawn. CaretPosition and ShownFontSize read the same block that
 * drawing uses. A label with a localised string takes its text from the shared Localization and
 * follows locale changes while enabled.
 */
#include "engine/ui/label.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/text/font_cache.h"
#include "engine/text/localization.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_raster.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/utf8.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(Label)

namespace {

// Rounds to whole pixels and never goes under 1: 12.5 gives 13, 0.3 gives 1.
int Px(float v) {
  return std::max(1, static_cast<int>(std::lround(v)));
}

// The anchor counts row by row, three to a row: value 5 is column 2 here and row 1 in Vertical.
text::HorizontalAlign Horizontal(TextAnchor a) {
  return static_cast<text::HorizontalAlign>(static_cast<int>(a) % 3);
}
text::VerticalAlign Vertical(TextAnchor a) {
  return static_cast<text::VerticalAlign>(static_cast<int>(a) / 3);
}

}  // namespace

struct Label::Cache {
  text::TextStyle style;
  std::string text;
  int boxWidth = -1, boxHeight = -1;
  std::optional<text::TextBlock> block;
  bool rasterValid = false;
  std::shared_ptr<ImageData> image;
  Vec2 imageAt;  // top-left of the image from the box's top-left, y down
  // The last preferred-size measurement.
  bool measuredValid = false;
  std::string measuredText;
  int measuredWidth = 0;
  text::TextStyle measuredStyle;
  Vec2 measured;
};

Label::Label() : cache_(std::make_unique<Cache>()) {}

Label::~Label() {
  if (localeSubscription_) text::Localization::Shared().Unsubscribe(localeSubscription_);
}

std::string Label::DidLoadLayout() {
  if (fontSize <= 0) return "fontSize must be positive";
  if (resizeTextForBestFit && (resizeTextMinSize <= 0 || resizeTextMinSize > resizeTextMaxSize))
    return "best fit needs 0 < resizeTextMinSize <= resizeTextMaxSize";
  std::string path = text::ResolveFontPath(font);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return "font file " + path + " does not exist";
  return {};
}

void Label::Awake() {
  RectOf(object());
}

void Label::OnEnable() {
  if (localizedString.IsEmpty()) return;
  RefreshLocalizedText();
  // SetLocalizedString also calls OnEnable, so an existing subscription is kept instead of adding
  // a second.
  if (!localeSubscription_) {
    Ref<Label> self(this);
    localeSubscription_ = text::Localization::Shared().Subscribe([self](const text::Locale&) {
      if (self) self->RefreshLocalizedText();
    });
  }
}

void Label::OnDisable() {
  // A hidden label re-reads its text when shown again instead of following every change.
  if (localeSubscription_) text::Localization::Shared().Unsubscribe(localeSubscription_);
  localeSubscription_ = 0;
}

void Label::SetLocalizedString(text::LocalizedString ref) {
  localizedString = std::move(ref);
  if (IsActiveAndEnabled())
    OnEnable();
  else
    RefreshLocalizedText();
}

void Label::RefreshLocalizedText() {
  if (localizedString.IsEmpty()) return;
  text = text::Localization::Shared().Get(localizedString);
}

namespace {

// Translates the label's fields for the text module; a lineSpacing of 1.2, for example, becomes
// 20.
text::TextStyle StyleOf(const Label& l) {
  text::TextStyle s;
  s.fontPath = text::ResolveFontPath(l.font);
  s.fontSize = Px(l.fontSize);
  s.horizontal = Horizontal(l.alignment);
  s.vertical = Vertical(l.alignment);
  // Our spacing is a multiple of the font's line distance; the text module adds hundredths
  // of the font size.
  s.lineSpacing = (l.lineSpacing - 1) * 100;
  s.wrap = l.wrapping;
  s.bestFit = l.resizeTextForBestFit;
  s.minSize = Px(l.resizeTextMinSize);
  s.maxSize = Px(l.resizeTextMaxSize);
  s.rightToLeft = l.rightToLeft;
  return s;
}

// A field that StyleOf starts to set must be compared here too, or Build and PreferredSize would
// hand back stale results.
bool SameStyle(const text::TextStyle& a, const text::TextStyle& b) {
  return a.fontPath == b.fontPath && a.fontSize == b.fontSize && a.horizontal == b.horizontal &&
         a.vertical == b.vertical && a.lineSpacing == b.lineSpacing && a.wrap == b.wrap &&
         a.bestFit == b.bestFit && a.minSize == b.minSize && a.maxSize == b.maxSize &&
         a.rightToLeft == b.rightToLeft;
}

}  // namespace

void Label::Build() {
  Cache& c = *cache_;
  auto* rt = object().GetComponent<RectTransform>();
  Vec2 size = rt ? rt->size() : Vec2{};
  int bw = std::max(0, static_cast<int>(std::lround(size.x)));
  int bh = std::max(0, static_cast<int>(std::lround(size.y)));
  text::TextStyle style = StyleOf(*this);
  // Colour is not part of the check, because the raster is white and a new tint needs no new
  // layout. A layout that failed leaves block empty and is tried again on the next call.
  if (c.block && c.text == text && SameStyle(c.style, style) && c.boxWidth == bw &&
      c.boxHeight == bh)
    return;
  c.style = style;
  c.text = text;
  c.boxWidth = bw;
  c.boxHeight = bh;
  c.rasterValid = false;
  c.image.reset();
  c.block = text::LayoutText(text::FontCache::Shared(), text, style, bw, bh);
}

Vec2 Label::PreferredSize(float width) const {
  if (text.empty()) return {};
  text::TextStyle style = StyleOf(*this);
  // Best fit would pick a font size for a given box, but here the box is what is being asked for.
  style.bestFit = false;
  int w = wrapping && width > 0 ? static_cast<int>(std::lround(width)) : 0;
  // Layout asks several times a frame; measuring only when something changed.
  Cache& c = *cache_;
  if (c.measuredValid && c.measuredText == text && c.measuredWidth == w &&
      SameStyle(c.measuredStyle, style))
    return c.measured;
  auto block = text::LayoutText(text::FontCache::Shared(), text, style, w, 0);
  Vec2 size =
      block ? Vec2{static_cast<float>(block->width), static_cast<float>(block->height)} : Vec2{};
  c.measuredValid = true;
  c.measuredText = text;
  c.measuredWidth = w;
  c.measuredStyle = style;
  c.measured = size;
  return size;
}

// The width is measured unwrapped, the height for the width the rect has now. Widths therefore
// have to be settled before heights are asked for, or the lines are counted for an old width.
bool Label::LayoutSizes(int axis, float& min, float& preferred) {
  min = 0;
  if (axis == 0) {
    preferred = PreferredSize(0).x;
  } else {
    auto* rt = object().GetComponent<RectTransform>();
    float width = rt ? rt->SizeIn(rt->lastParentSize()).x : 0;
    preferred = PreferredSize(width).y;
  }
  return true;
}

float Label::ShownFontSize() {
  Build();
  return cache_->block ? static_cast<float>(cache_->block->fontSize) : fontSize;
}

std::shared_ptr<const ImageData> Label::Rendered() {
  Build();
  Cache& c = *cache_;
  if (!c.rasterValid) {
    // Set before rendering, so text that yields no image is not rendered again on every draw.
    c.rasterValid = true;
    c.image.reset();
    if (c.block && !c.block->lines.empty()) {
      auto img = text::RenderText(text::FontCache::Shared(), *c.block, kivo::Color{1, 1, 1, 1});
      if (img && img->image.width > 0 && img->image.height > 0) {
        static uint64_t version = 0;
        img->image.version = ++version;
        c.image = std::make_shared<ImageData>(std::move(img->image));
        c.imageAt = {static_cast<float>(img->x), static_cast<float>(img->y)};
      }
    }
  }
  return c.image;
}

// Finds the line holding index, then adds the width of the characters before it. The rect has y up
// while the block counts down from its top, hence the subtractions from top.
bool Label::CaretPosition(int index, Vec2& bottom, float& height) {
  Build();
  auto* rt = object().GetComponent<RectTransform>();
  if (!rt) return false;
  Rect r = rt->rect();
  const auto& block = cache_->block;
  float top = r.y + r.height;
  float ax = static_cast<float>(static_cast<int>(alignment) % 3) * 0.5f;
  float ay = static_cast<float>(static_cast<int>(alignment) / 3) * 0.5f;
  // Empty text has no line to stand on, so the alignment places one: in a rect 60 high at y 0,
  // with line height 20 and middle alignment, the caret's bottom is 60 - 40 * 0.5 - 20 = 20.
  if (!block || block->lines.empty()) {
    float h = block && block->lineHeight > 0 ? static_cast<float>(block->lineHeight) : fontSize;
    bottom = {r.x + r.width * ax, top - (r.height - h) * ay - h};
    height = h;
    return true;
  }
  // The line holding the caret: lines take the shown characters in order.
  size_t li = 0;
  int before = 0;
  // An index between two lines stays at the end of the upper one: with lines "abc" and "de", 3 is
  // after the c and 4 is after the d.
  for (size_t k = 0; k < block->lines.size(); ++k) {
    int count = static_cast<int>(utf8::Length(block->lines[k].text));
    li = k;
    if (index <= before + count) break;
    before += count;
  }
  const auto& line = block->lines[li];
  std::u32string chars = utf8::Decode(line.text);
  size_t upto = static_cast<size_t>(std::clamp(index - before, 0, static_cast<int>(chars.size())));
  float prefix = 0;
  // Uses the block's own font size, which best fit may have changed from fontSize.
  if (text::Font* f = text::FontCache::Shared().Get(block->fontPath, block->fontSize))
    prefix = static_cast<float>(f->Width(utf8::Encode(chars.substr(0, upto))));
  height = static_cast<float>(block->lineHeight);
  bottom = {r.x + static_cast<float>(line.x) + prefix, top - static_cast<float>(line.y) - height};
  return true;
}

void Label::DrawGraphic(DrawList& list) {
  if (text.empty()) return;
  auto* rt = object().GetComponent<RectTransform>();
  if (!rt) return;
  auto image = Rendered();
  if (!image) return;
  kivo::Color c = DrawColor();
  if (c.a <= 0) return;
  Rect r = rt->rect();
  float w = static_cast<float>(image->width), h = static_cast<float>(image->height);
  float left = r.x + cache_->imageAt.x;
  // imageAt.y counts down from the box's top: in a rect from y 100 to 150 with imageAt.y 8, the
  // image's top is at 142.
  float top = r.y + r.height - cache_->imageAt.y;
  DrawItem item;
  item.kind = DrawItem::Kind::Image;
  item.image = image;
  item.source = {0, 0, w, h};
  item.color = c;
  CanvasQuad(object(), {left, top - h, w, h}, item.quad);
  list.Add(std::move(item));
}

}  // namespace kivo::ui
