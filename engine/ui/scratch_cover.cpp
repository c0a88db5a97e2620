/*
 * Rubs out pixels of a private copy of a picture along pointer strokes and counts them. Pointer
 * events lead to ScratchAt, which finds the picture pixel and calls ClearAround for a stroke's
 * first touch or ClearAlong, a row of ClearAround calls, for later ones. ClearAround alone turns
 * pixels clear, so it also keeps cleared_ and dirty_ and has the threshold checked. DrawGraphic
 * empties dirty_ into the edit log, and CopyPicture starts everything over.
 */
#include "engine/ui/scratch_cover.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(ScratchCover)

namespace {

constexpr int kMaxHalfSize = 512;

}  // namespace

std::string ScratchCover::DidLoadLayout() {
  // One literal: GCC 12 at -O3 reports a false overflow in "text" + std::to_string(n).
  static_assert(kMaxHalfSize == 512);
  if (brushHalfSize < 0 || brushHalfSize > kMaxHalfSize)
    return "brushHalfSize must lie between 0 and 512";
  // Written as a negated range so that NaN, which fails both comparisons, is refused too.
  if (!(revealThreshold > 0 && revealThreshold <= 100))
    return "revealThreshold is a percentage above 0 and at most 100";
  return {};
}

void ScratchCover::Awake() {
  RectOf(object());
  // Pixels that exist already, say from a SetPicture before Awake, are kept with their scratches.
  if (!pixels_) CopyPicture();
}

void ScratchCover::SetPicture(SpriteRef sprite) {
  picture = std::move(sprite);
  CopyPicture();
}

void ScratchCover::ResetCover() {
  CopyPicture();
}

void ScratchCover::CopyPicture() {
  cleared_ = 0;
  total_ = 0;
  reached_ = false;
  stroking_ = false;
  dirty_ = {};
  if (!edits_) edits_ = std::make_shared<PictureEdits>();
  // The whole picture goes to the renderer again.
  edits_->Clear();
  // With no picture total_ stays 0, which Progress and CheckThreshold take as nothing to scratch.
  if (!picture || !picture->image) {
    pixels_.reset();
    return;
  }
  const Sprite& s = *picture.sprite;
  const ImageData& src = *s.image;
  // The corner is clamped first, then the size to what is left: x 90 and width 20 in an image 100
  // wide give x0 = 90, w = 10.
  int x0 = std::clamp(static_cast<int>(s.rect.x), 0, src.width);
  int y0 = std::clamp(static_cast<int>(s.rect.y), 0, src.height);
  int w = std::clamp(static_cast<int>(s.rect.width), 0, src.width - x0);
  int h = std::clamp(static_cast<int>(s.rect.height), 0, src.height - y0);
  // A new size gets a new object, so a draw item still holding the old one keeps matching pixels
  // and size.
  if (!pixels_ || pixels_->width != w || pixels_->height != h)
    pixels_ = std::make_shared<ImageData>();
  pixels_->width = w;
  pixels_->height = h;
  pixels_->rgba.resize(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    std::memcpy(&pixels_->rgba[static_cast<size_t>(y) * w * 4],
                &src.rgba[(static_cast<size_t>(y0 + y) * src.width + x0) * 4],
                static_cast<size_t>(w) * 4);
  // version_ counts on through resets and new pictures, so no number comes twice from one cover.
  pixels_->version = ++version_;
  total_ = static_cast<int64_t>(w) * h;
}

bool ScratchCover::PixelAt(Vec2 canvasPoint, int& px, int& py) const {
  auto* rt = object().GetComponent<RectTransform>();
  if (!rt || !pixels_) return false;
  Rect r = rt->rect();
  if (r.width <= 0 || r.height <= 0) return false;
  Vec2 local = rt->CanvasToLocal(canvasPoint);
  // From the rect's lower-left corner; picture rows run top to bottom.
  float fx = static_cast<float>(pixels_->width) * (local.x - r.x) / r.width;
  // A picture 100 high on a rect 200 high, touched 30 above the lower edge: fy = 15, py = 100 - 1
  // - 15 = 84.
  float fy = static_cast<float>(pixels_->height) * (local.y - r.y) / r.height;
  // floor, because a bare cast would turn -0.3 into pixel 0 and pull a point beside the picture
  // onto it.
  px = static_cast<int>(std::floor(fx));
  py = pixels_->height - 1 - static_cast<int>(std::floor(fy));
  return fx >= 0 && fy >= 0 && px < pixels_->width && py >= 0;
}

int ScratchCover::ClearAround(int px, int py) {
  if (!pixels_) return 0;
  // Code can write brushHalfSize after the load check. At 512 the squares below sum to at most
  // 524288, well inside int.
  int h = std::clamp(brushHalfSize, 0, kMaxHalfSize);
  int w = pixels_->width, height = pixels_->height;
  int x0 = std::max(px - h, 0), x1 = std::min(px + h, w - 1);
  int y0 = std::max(py - h, 0), y1 = std::min(py + h, height - 1);
  // The clipped square is empty when the touch lies too far out: px = -8 with h = 5 gives x1 = -3,
  // left of x0 = 0.
  if (x0 > x1 || y0 > y1) return 0;
  int newly = 0;
  int h2 = h * h;
  uint8_t* rgba = pixels_->rgba.data();
  for (int y = y0; y <= y1; ++y) {
    int dy = y - py;
    uint8_t* row = rgba + static_cast<size_t>(y) * w * 4;
    for (int x = x0; x <= x1; ++x) {
      int dx = x - px;
      // With h = 5 the offset (3, 4) gives 25 and is cleared; (4, 4) gives 32 and stays.
      if (brushShape == BrushShape::Disc && dx * dx + dy * dy > h2) continue;
      uint8_t& alpha = row[x * 4 + 3];
      // Overlapping touches must not count a pixel twice. Pixels transparent in the picture itself
      // are passed over as well.
      if (alpha == 0) continue;
      alpha = 0;
      ++newly;
    }
  }
  visited_ += static_cast<int64_t>(x1 - x0 + 1) * (y1 - y0 + 1);
  if (newly > 0) {
    dirty_ = dirty_.Union({x0, y0, x1 - x0 + 1, y1 - y0 + 1});
    cleared_ += newly;
    // Comes after the pixel loop because a handler of the event may reset the cover or swap the
    // picture, and so replace the buffer.
    CheckThreshold();
  }
  return newly;
}

int ScratchCover::ClearAlong(int x0, int y0, int x1, int y1) {
  // Touches h pixels apart overlap, so a fast drag leaves no gaps.
  int spacing = std::max(1, std::clamp(brushHalfSize, 0, kMaxHalfSize));
  int dx = x1 - x0, dy = y1 - y0;
  int length = std::max(std::abs(dx), std::abs(dy));
  // Rounded up: 12 pixels at spacing 5 make 3 steps, at 4, 8 and 12. Equal ends still make one
  // touch.
  int steps = std::max(1, (length + spacing - 1) / spacing);
  int newly = 0;
  // Starts at 1 because the stroke's previous touch has already cleared around the start pixel.
  for (int k = 1; k <= steps; ++k) {
    int x = x0 + static_cast<int>(std::lround(static_cast<double>(dx) * k / steps));
    int y = y0 + static_cast<int>(std::lround(static_cast<double>(dy) * k / steps));
    newly += ClearAround(x, y);
  }
  return newly;
}

int ScratchCover::ScratchAt(Vec2 canvasPoint) {
  int px = 0, py = 0;
  PixelAt(canvasPoint, px, py);
  if (!pixels_) return 0;
  int newly = stroking_ ? ClearAlong(lastX_, lastY_, px, py) : ClearAround(px, py);
  stroking_ = true;
  lastX_ = px;
  lastY_ = py;
  return newly;
}

float ScratchCover::Progress() const {
  return total_ > 0 ? static_cast<float>(static_cast<double>(cleared_) * 100.0 /
                                         static_cast<double>(total_))
                    : 0.0f;
}

void ScratchCover::CheckThreshold() {
  // Whole numbers: 49.99 % stays below a threshold of 50 whatever floats would round to.
  if (reached_ || total_ <= 0) return;
  // Of 10000 pixels at threshold 50, 4999 give 499900 < 500000 and wait; 5000 reach equality and
  // fire.
  if (static_cast<double>(cleared_) * 100.0 < static_cast<double>(revealThreshold) * total_) return;
  // Set before the event, so a handler that scratches on does not raise it again, and one that
  // resets the cover leaves it false.
  reached_ = true;
  onThresholdReached.Invoke(Progress());
}

void ScratchCover::OnPointerDown(const PointerEventData& e) {
  if (!interactable || !IsActiveAndEnabled()) return;
  // Otherwise the first touch would be joined to the end of an earlier stroke.
  stroking_ = false;
  onStrokeStart.Invoke();
  // A handler may turn scratching off (another card is being scratched).
  if (interactable) ScratchAt(e.position);
}

void ScratchCover::OnDrag(const PointerEventData& e) {
  if (interactable && IsActiveAndEnabled()) ScratchAt(e.position);
}

void ScratchCover::OnPointerUp(const PointerEventData&) {
  EndStroke();
}

void ScratchCover::OnEndDrag(const PointerEventData&) {
  EndStroke();
}

void ScratchCover::DrawGraphic(DrawList& list) {
  if (!pixels_ || pixels_->width <= 0 || pixels_->height <= 0) return;
  // Logged before the returns below, so changes made while the cover is not drawn still reach the
  // log.
  if (!dirty_.Empty()) {
    // One new version per frame, whatever number of touches made it.
    pixels_->version = ++version_;
    edits_->Add(pixels_->version, dirty_);
    dirty_ = {};
  }
  auto* rt = object().GetComponent<RectTransform>();
  if (!rt) return;
  Rect r = rt->rect();
  DrawItem item;
  item.kind = DrawItem::Kind::Image;
  item.color = DrawColor();
  if (item.color.a <= 0 || r.width <= 0 || r.height <= 0) return;
  item.image = pixels_;
  item.edits = edits_;
  CanvasQuad(object(), r, item.quad);
  list.Add(std::move(item));
}

}  // namespace kivo::ui
