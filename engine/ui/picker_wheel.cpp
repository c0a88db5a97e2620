/*
 * Picks a piece by weighted chance, turns the wheel to it and draws the result. Spin checks the
 * pieces and draws an index, SpinTo turns that index into a start and a target angle, and Update
 * eases angle_ between them, then snaps to the piece and raises the end event. DrawGraphic reads
 * the same angle_ to turn a cached picture of the sectors, which BuildFace paints at angle 0, and
 * places icons and labels around it. While spinning_ is set, new spins and new pieces are refused.
 */
#include "engine/ui/picker_wheel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/random.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"
#include "engine/text/arabic_fixer.h"
#include "engine/text/font_cache.h"
#include "engine/text/text_layout.h"
#include "engine/text/text_raster.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(PickerWheel)

namespace {

// Caps the side of the sector picture in pixels; a larger wheel stretches the capped picture,
// since the quad keeps the full radius.
constexpr int kMaxFacePixels = 1024;

// fmod keeps the sign of its input, so -90 stays -90 and needs the added turn to become 270. A
// tiny negative can round up to exactly 360, so code that derives a sector from the result wraps
// it with % n.
float Positive(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  return a < 0 ? a + 360.0f : a;
}

// Clamps before scaling so that out-of-range colours cannot wrap around in the cast; 0.5 gives
// 127.5 and rounds to 128.
uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// Quartic ease-out: full speed at the start, a long slow stop.
float EaseOut(float u) {
  // Halfway through the time, k is 0.5 and the result 1 - 0.0625 = 0.9375, so the second half
  // covers only the last sixteenth of the way.
  float k = 1 - std::clamp(u, 0.0f, 1.0f);
  return 1 - k * k * k * k;
}

}  // namespace

// The sectors as one picture (redrawn only when what it shows changes) and each piece's
// label rasterised once.
struct PickerWheel::Face {
  // One rasterised label; image stays null for a piece whose label is empty or could not be laid
  // out or rendered.
  struct LabelImage {
    std::shared_ptr<ImageData> image;
    Vec2 offset;  // the image's top-left from the box's top-left, y down
    Vec2 box;
  };
  // The inputs of the cached pictures written out as text; a differing key makes DrawGraphic
  // rebuild them.
  std::string key;
  std::shared_ptr<ImageData> image;
  // Parallel to wheelPieces: slot i belongs to piece i.
  std::vector<LabelImage> labels;
};

// Constructor and destructor are defined here because unique_ptr needs the complete Face to delete
// it, and the header only declares that type.
PickerWheel::PickerWheel() : face_(std::make_unique<Face>()) {}
PickerWheel::~PickerWheel() = default;

std::string PickerWheel::CheckPieces(const std::vector<WheelPiece>& pieces) {
  if (pieces.empty()) return "wheelPieces: a wheel needs at least one piece";
  double sum = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    float c = pieces[i].Chance;
    // The isfinite test also stops NaN, which would pass the comparison with 0 and spoil the sum.
    if (!std::isfinite(c) || c < 0)
      return "wheelPieces[" + std::to_string(i) + "].Chance must be 0 or more";
    sum += c;
  }
  if (sum <= 0) return "wheelPieces: at least one piece needs a Chance above 0";
  return {};
}

int PickerWheel::PickByDraw(const std::vector<WheelPiece>& pieces, double draw) {
  double running = 0;
  int lastPositive = -1;
  for (size_t i = 0; i < pieces.size(); ++i) {
    // Written as a negated test so that NaN is skipped along with zero and negative chances.
    if (!(pieces[i].Chance > 0)) continue;
    lastPositive = static_cast<int>(i);
    running += pieces[i].Chance;
    // The comparison is strict: with chances 3, 0, 1 a draw of 2.9 gives piece 0, while exactly 3
    // passes it by and gives piece 2.
    if (running > draw) return lastPositive;
  }
  // Only rounding reaches here with a draw below the sum.
  return lastPositive;
}

int PickerWheel::DrawPiece(const std::vector<WheelPiece>& pieces, RandomStream& random) {
  // Refused pieces return before the stream is touched, so they use up no random number.
  if (!CheckPieces(pieces).empty()) return -1;
  double sum = 0;
  // Adds the chances in the same order and type as PickByDraw, so its running sum ends at this
  // same total.
  for (const auto& p : pieces) sum += p.Chance;
  // 53 random bits: a number in [0, 1), never 1.
  double u = static_cast<double>(random.NextU64() >> 11) * (1.0 / 9007199254740992.0);
  return PickByDraw(pieces, u * sum);
}

std::string PickerWheel::DidLoadLayout() {
  // Only an empty list is excused by piecesFromCode; pieces that the layout does give are checked
  // either way.
  if (!(piecesFromCode && wheelPieces.empty())) {
    if (std::string e = CheckPieces(wheelPieces); !e.empty()) return e;
  }
  // The negated form refuses NaN too.
  if (!(spinDuration >= 0)) return "spinDuration must be 0 or more";
  if (spinTurns < 0) return "spinTurns must be 0 or more";
  // BuildFace takes the sector number modulo the colour count, which must therefore not be zero.
  if (sectorColors.empty()) return "sectorColors needs at least one colour";
  if (iconRadius < 0 || iconRadius > 1 || labelRadius < 0 || labelRadius > 1)
    return "iconRadius and labelRadius are shares of the radius, between 0 and 1";
  if (labelFontSize <= 0 || iconSize < 0 || edgeWidth < 0)
    return "labelFontSize must be positive, iconSize and edgeWidth 0 or more";
  std::string path = text::ResolveFontPath(labelFont);
  std::error_code ec;
  // The overload with an error code reports a failed lookup as false instead of throwing.
  if (!std::filesystem::is_regular_file(path, ec)) return "font file " + path + " does not exist";
  return {};
}

void PickerWheel::Awake() {
  // Makes sure a RectTransform exists, since DrawGraphic draws nothing without one.
  RectOf(object());
}

void PickerWheel::Spin() {
  // Returning before the draw keeps a repeated call from advancing the random stream.
  if (spinning_) return;
  if (std::string e = CheckPieces(wheelPieces); !e.empty()) {
    log::Error("PickerWheel on " + object().name() + ": no spin: " + e);
    return;
  }
  SpinTo(DrawPiece(wheelPieces, GameRandom::Shared().Stream(randomStream)));
}

bool PickerWheel::SetPieces(std::vector<WheelPiece> pieces) {
  // A running spin relies on the list: chosen_ is an index into it, and the final angle is worked
  // out from its size.
  std::string e = spinning_ ? "the wheel is spinning" : CheckPieces(pieces);
  if (!e.empty()) {
    log::Error("PickerWheel on " + object().name() + ": pieces refused: " + e);
    return false;
  }
  wheelPieces = std::move(pieces);
  return true;
}

void PickerWheel::SpinTo(int index) {
  if (spinning_) return;
  if (index < 0 || index >= static_cast<int>(wheelPieces.size())) {
    log::Error("PickerWheel on " + object().name() + ": no piece " + std::to_string(index));
    return;
  }
  float step = 360.0f / static_cast<float>(wheelPieces.size());
  // Piece i is under the pointer when the wheel's angle is i * step.
  float target = static_cast<float>(index) * step;
  // Clockwise (the angle falls): the whole turns, then what is left to the piece.
  float rest = Positive(angle_ - target);
  startAngle_ = angle_;
  // With 8 pieces, 5 turns, angle 0 and index 2, the target is 90 and rest is Positive(-90) = 270,
  // so the wheel goes to -2070, which is 90 again after six full turns.
  targetAngle_ = angle_ - (static_cast<float>(spinTurns) * 360.0f + rest);
  elapsed_ = 0;
  chosen_ = index;
  spinning_ = true;
  // Raised last, so handlers already see the spin running and chosenIndex set; a Spin call from
  // one of them does nothing.
  onSpinStartEvent.Invoke();
}

void PickerWheel::Update() {
  if (!spinning_) return;
  elapsed_ += world().time().deltaTime;
  // A duration of 0 fails this test on the first Update, so the spin ends there and the division
  // below is not reached.
  if (elapsed_ < spinDuration) {
    angle_ = startAngle_ + (targetAngle_ - startAngle_) * EaseOut(elapsed_ / spinDuration);
    return;
  }
  // Cleared before the end event so that a handler can start the next spin or set new pieces.
  spinning_ = false;
  // wheelPieces is public and may have been emptied during the spin; the max keeps the divisor
  // above zero.
  float step = 360.0f / static_cast<float>(std::max<size_t>(wheelPieces.size(), 1));
  // Exactly on the piece, whatever the float sums on the way did.
  angle_ = static_cast<float>(chosen_) * step;
  // If the chosen piece is no longer in the list, the spin still stops but no end event is raised.
  if (chosen_ >= 0 && chosen_ < static_cast<int>(wheelPieces.size())) {
    // A copy: a handler may change the pieces.
    WheelPiece piece = wheelPieces[chosen_];
    onSpinEndEvent.Invoke(piece);
  }
}

int PickerWheel::PieceUnderPointer() const {
  if (wheelPieces.empty()) return -1;
  int n = static_cast<int>(wheelPieces.size());
  float step = 360.0f / static_cast<float>(n);
  // Piece i's middle sits at pointerAngle - i * step + angle.
  int i = static_cast<int>(std::floor(Positive(angle_) / step + 0.5f)) % n;
  return i;
}

// Paints the sectors into a square RGBA picture of size by size pixels. Needs at least one piece
// and one colour, which DrawGraphic checks before calling.
void PickerWheel::BuildFace(int size) {
  Face& f = *face_;
  int n = static_cast<int>(wheelPieces.size());
  float step = 360.0f / static_cast<float>(n);
  // The face is drawn with the wheel at angle 0: piece i around pointerAngle - i * step.
  auto image = std::make_shared<ImageData>();
  image->width = image->height = size;
  image->rgba.assign(static_cast<size_t>(size) * size * 4, 0);
  float radius = size / 2.0f;
  float edge = edgeWidth * static_cast<float>(size) / std::max(1.0f, 2 * radius);
  if (auto* rt = object().GetComponent<RectTransform>()) {
    float units = std::min(rt->rect().width, rt->rect().height);
    // Converts the edge from canvas units to picture pixels: a width of 6 on a wheel 2048 units
    // across, painted at 1024, becomes 3 pixels.
    if (units > 0) edge = edgeWidth * static_cast<float>(size) / units;
  }
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Measures from the pixel's centre and flips y, because rows run downwards while angles are
      // counted with y up.
      float dx = x + 0.5f - radius, dy = radius - (y + 0.5f);
      float r = std::sqrt(dx * dx + dy * dy);
      float cover = std::clamp(radius - r, 0.0f, 1.0f);  // the disc's soft rim
      if (cover <= 0) continue;
      float a = std::atan2(dy, dx) / kDegToRad;
      // Whole values of k fall on the lines between sectors. With 8 pieces and the pointer at 90,
      // a pixel at 45 degrees gives 1 + 0.5: sector 1, exactly in its middle.
      float k = Positive(pointerAngle - a) / step + 0.5f;
      int sector = static_cast<int>(std::floor(k)) % n;
      float frac = k - std::floor(k);
      // Distance to the nearest line between sectors, and into the rim.
      float lineDist = n > 1 ? r * std::sin(std::min(frac, 1 - frac) * step * kDegToRad) : 1e9f;
      // Each sector paints half of the line on its own side, fading over one pixel.
      float onLine = std::clamp(edge / 2 + 0.5f - lineDist, 0.0f, 1.0f);
      float onRim = std::clamp(r - (radius - edge) + 0.5f, 0.0f, 1.0f);
      // Taking the larger share keeps the edge colour from being applied twice where a line meets
      // the rim.
      float t = std::max(onLine, onRim);
      const kivo::Color& c = sectorColors[static_cast<size_t>(sector) % sectorColors.size()];
      uint8_t* p = &image->rgba[(static_cast<size_t>(y) * size + x) * 4];
      p[0] = Byte(c.r + (edgeColor.r - c.r) * t);
      p[1] = Byte(c.g + (edgeColor.g - c.g) * t);
      p[2] = Byte(c.b + (edgeColor.b - c.b) * t);
      // The rim softens through alpha alone; the colour channels are not scaled by cover.
      p[3] = Byte((c.a + (edgeColor.a - c.a) * t) * cover);
    }
  }
  // One counter serves the faces of all wheels, so a rebuilt face gets a number no earlier face
  // had.
  static uint64_t version = 0;
  image->version = ++version;
  f.image = std::move(image);
}

void PickerWheel::DrawGraphic(DrawList& list) {
  auto* rt = object().GetComponent<RectTransform>();
  if (!rt || wheelPieces.empty() || sectorColors.empty()) return;
  Rect r = rt->rect();
  float radius = std::min(r.width, r.height) / 2;
  kivo::Color tint = DrawColor();
  if (radius <= 0 || tint.a <= 0) return;
  Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  int n = static_cast<int>(wheelPieces.size());
  float step = 360.0f / static_cast<float>(n);
  // The label box is 85% of the chord across the sector at the label's radius: for 8 pieces,
  // radius 400 and labelRadius 0.45, 360 * sin(22.5°) * 0.85 is about 117. A single piece needs
  // its own width because sin(180°) would give none.
  float labelBoxW =
      n > 1 ? 2 * labelRadius * radius * std::sin(step / 2 * kDegToRad) * 0.85f : 1.6f * radius;
  float labelBoxH = labelFontSize * 1.4f;

  int size = std::clamp(static_cast<int>(std::lround(radius * 2)), 16, kMaxFacePixels);
  // The turn, the tint, the icons and the label colour are left out because they are applied at
  // each draw; a spinning wheel thus reuses its pictures.
  std::string key = std::to_string(size) + "|" + std::to_string(n) + "|" +
                    std::to_string(pointerAngle) + "|" + std::to_string(edgeWidth) + "|" +
                    std::to_string(labelBoxW) + "|" + std::to_string(labelFontSize) + "|" +
                    labelFont;
  for (const auto& c : sectorColors)
    key += "|" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," +
           std::to_string(c.a);
  key += "|" + std::to_string(edgeColor.r) + std::to_string(edgeColor.g) +
         std::to_string(edgeColor.b) + std::to_string(edgeColor.a);
  for (const auto& p : wheelPieces) key += "|" + p.Label;
  Face& f = *face_;
  if (key != f.key || !f.image) {
    f.key = key;
    BuildFace(size);
    // Drops the old labels and gives each piece an empty slot, so skipped pieces keep the indices
    // aligned.
    f.labels.assign(wheelPieces.size(), {});
    text::TextStyle style;
    style.fontPath = text::ResolveFontPath(labelFont);
    style.fontSize = std::max(1, static_cast<int>(std::lround(labelFontSize)));
    style.horizontal = text::HorizontalAlign::Center;
    style.vertical = text::VerticalAlign::Middle;
    style.wrap = false;
    style.bestFit = true;
    // Keeps the lower limit from exceeding the upper one when the font size is below 12.
    style.minSize = std::min(12, style.fontSize);
    style.maxSize = style.fontSize;
    int bw = std::max(1, static_cast<int>(std::lround(labelBoxW)));
    int bh = std::max(1, static_cast<int>(std::lround(labelBoxH)));
    for (size_t i = 0; i < wheelPieces.size(); ++i) {
      const std::string& raw = wheelPieces[i].Label;
      if (raw.empty()) continue;
      bool arabic = text::ArabicFixer::ContainsArabic(raw);
      std::string shown = arabic ? text::ArabicFixer::Fix(raw) : raw;
      // Set for each label because the style is shared by the whole loop.
      style.rightToLeft = arabic;
      auto block = text::LayoutText(text::FontCache::Shared(), shown, style, bw, bh);
      if (!block) continue;
      // Rendered white so that labelColor and the tint can colour it at draw time without a new
      // raster.
      auto img = text::RenderText(text::FontCache::Shared(), *block, kivo::Color{1, 1, 1, 1});
      if (!img || img->image.width <= 0 || img->image.height <= 0) continue;
      static uint64_t version = 0;
      img->image.version = ++version;
      auto& l = f.labels[i];
      l.image = std::make_shared<ImageData>(std::move(img->image));
      l.offset = {static_cast<float>(img->x), static_cast<float>(img->y)};
      l.box = {static_cast<float>(bw), static_cast<float>(bh)};
    }
  }

  // A quad of the given half size around a point of the wheel, turned by degrees.
  auto quad = [&](DrawItem& item, Vec2 at, Vec2 min, Vec2 max, float degrees) {
    Vec2 corners[4] = {{min.x, min.y}, {max.x, min.y}, {max.x, max.y}, {min.x, max.y}};
    // Turns the corner about the quad's own point first, then shifts it to its place on the wheel
    // and into canvas units.
    for (int k = 0; k < 4; ++k) item.quad[k] = ToCanvas(object(), at + Rotate(corners[k], degrees));
  };

  DrawItem face;
  face.kind = DrawItem::Kind::Image;
  face.image = f.image;
  face.color = tint;
  quad(face, centre, {-radius, -radius}, {radius, radius}, angle_);
  list.Add(std::move(face));

  for (int i = 0; i < n; ++i) {
    float middle = pointerAngle - static_cast<float>(i) * step + angle_;
    // Icons and labels stand upright with their sector at the top.
    float turn = middle - 90;
    const WheelPiece& piece = wheelPieces[static_cast<size_t>(i)];
    if (piece.Icon && piece.Icon->image && iconSize > 0) {
      const Sprite& s = *piece.Icon.sprite;
      float w = iconSize, h = iconSize;
      // Fits the sprite inside the icon square with its proportions kept: 200 by 100 at iconSize
      // 110 becomes 110 by 55.
      if (s.rect.width > 0 && s.rect.height > 0) {
        if (s.rect.width >= s.rect.height)
          h = iconSize * s.rect.height / s.rect.width;
        else
          w = iconSize * s.rect.width / s.rect.height;
      }
      DrawItem icon;
      icon.kind = DrawItem::Kind::Image;
      icon.image = s.image;
      icon.source = s.rect;
      icon.color = tint;
      quad(icon, centre + Rotate({iconRadius * radius, 0}, middle), {-w / 2, -h / 2},
           {w / 2, h / 2}, turn);
      list.Add(std::move(icon));
    }
    // The piece count is part of the key, so labels has a slot for this index.
    const auto& l = f.labels[static_cast<size_t>(i)];
    if (l.image) {
      DrawItem label;
      label.kind = DrawItem::Kind::Image;
      label.image = l.image;
      label.color = Multiply(labelColor, tint);
      // The box's top-left is (-w/2, h/2) around the label's point; the image sits inside it.
      float left = -l.box.x / 2 + l.offset.x, top = l.box.y / 2 - l.offset.y;
      quad(label, centre + Rotate({labelRadius * radius, 0}, middle),
           {left, top - static_cast<float>(l.image->height)},
           {left + static_cast<float>(l.image->width), top}, turn);
      list.Add(std::move(label));
    }
  }
}

}  // namespace kivo::ui
