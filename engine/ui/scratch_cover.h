#pragma once
// A scratchable cover: a picture over the object's rect whose pixels are cleared under the
// finger. A touch at picture pixel (px, py) clears, with h = brushHalfSize, the pixels of the
// (2h + 1)² square around it, or of the disc of radius h within that square; a drag clears
// along its path, the touches between two pointer events filled in. Only the rectangle a
// frame's strokes touched goes to the renderer again, and the cleared share is counted as
// pixels turn clear, so a stroke costs what it touches, never the whole picture.
//
//   { "type": "ScratchCover", "picture": "sprites/scratch_cover.png", "brushHalfSize": 5,
//     "revealThreshold": 50, "onThresholdReached": [ ... ] }
//
// The cover owns a copy of its picture's pixels; the picture itself is never changed.
// Touches scratch while `interactable` is set; code may also scratch (ScratchAt), e.g. a
// card that decides itself which touches count.
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "engine/image/sprite_cache.h"
#include "engine/render/picture_edits.h"
#include "engine/runtime/enum_names.h"
#include "engine/runtime/event.h"
#include "engine/ui/graphic.h"
#include "engine/ui/pointer_handler.h"

namespace kivo::ui {

enum class BrushShape { Disc = 0, Square = 1 };
KIVO_ENUM_NAMES(BrushShape, Disc, Square)

class ScratchCover : public Graphic, public PointerHandler {
  KIVO_COMPONENT(ScratchCover)
 public:
  SpriteRef picture;
  int brushHalfSize = 5;  // h, in pixels of the picture
  BrushShape brushShape = BrushShape::Disc;
  float revealThreshold = 50;  // percent of the picture's pixels
  bool interactable = true;
  // A touch began a stroke on the cover (touch scratching only).
  Event<> onStrokeStart;
  // The cleared share, in percent, reached revealThreshold; raised once until ResetCover.
  Event<float> onThresholdReached;

  template <class V>
  void Fields(V& v) {
    v.Field("picture", picture);
    v.Field("color", color);
    v.Field("brushHalfSize", brushHalfSize);
    v.Field("brushShape", brushShape);
    v.Field("revealThreshold", revealThreshold);
    v.Field("interactable", interactable);
    v.Field("raycastTarget", raycastTarget);
    v.Field("onStrokeStart", onStrokeStart);
    v.Field("onThresholdReached", onThresholdReached);
    v.Op("ResetCover", &ScratchCover::ResetCover);
    v.Op("EndStroke", &ScratchCover::EndStroke);
  }
  std::string DidLoadLayout() override;
  void Awake() override;

  // Scratches at a canvas point, continuing the stroke under way from its last point; the
  // pixels newly cleared. A point off the cover clears nothing there but moves the stroke.
  int ScratchAt(Vec2 canvasPoint);
  // The next ScratchAt starts a new stroke.
  void EndStroke() { stroking_ = false; }
  // Clears around one picture pixel (origin top-left); the pixels newly cleared.
  int ClearAround(int px, int py);
  // Clears along the segment between two picture pixels, touches spaced so that they join.
  int ClearAlong(int x0, int y0, int x1, int y1);
  // Puts the picture back whole; the threshold event may fire again.
  void ResetCover();
  // Takes a new picture (and resets).
  void SetPicture(SpriteRef sprite);

  // The picture pixel under a canvas point; false off the cover.
  bool PixelAt(Vec2 canvasPoint, int& px, int& py) const;
  // Cleared share, in percent of width x height.
  float Progress() const;
  int64_t clearedPixels() const { return cleared_; }
  int64_t totalPixels() const { return total_; }
  bool thresholdReached() const { return reached_; }
  // The cover's own pixels as they are now.
  const ImageData* pixels() const { return pixels_.get(); }
  // Pixels looked at by ClearAround since the cover was made (benchmarks).
  int64_t pixelsVisited() const { return visited_; }

  bool HandlesPress() const override { return interactable; }
  bool HandlesDrag() const override { return interactable; }
  void OnPointerDown(const PointerEventData& e) override;
  void OnDrag(const PointerEventData& e) override;
  void OnPointerUp(const PointerEventData& e) override;
  void OnEndDrag(const PointerEventData& e) override;

 protected:
  void DrawGraphic(DrawList& list) override;

 private:
  void CopyPicture();
  void CheckThreshold();
  std::shared_ptr<ImageData> pixels_;
  std::shared_ptr<PictureEdits> edits_;
  PixelRect dirty_;  // changed since the last draw
  // The picture's versions follow each other, so the edit log can tell what was missed.
  uint64_t version_ = 0;
  int64_t cleared_ = 0;
  int64_t total_ = 0;
  int64_t visited_ = 0;
  bool reached_ = false;
  bool stroking_ = false;
  int lastX_ = 0;
  int lastY_ = 0;
};

}  // namespace kivo::ui
