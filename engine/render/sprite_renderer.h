#pragma once
// Draws a sprite in world space at its object's world transform: the sprite's pivot sits on
// the object's position, its size is its pixels divided by pixelsPerUnit times the object's
// scale, and it turns with the object. Sorted among world drawables by sortingLayer, then
// sortingOrder (hierarchy order among equals). A sprite with nine-slice borders is drawn
// nine-sliced to `size` (world units) when drawMode is Sliced.
//
// With an Animator on the same object, the renderer shows the animator's current frame: the
// frame of that name in `sheet`, or, without a sheet, the picture at that asset path. A frame
// the sheet lacks keeps the last sprite shown, with one warning per name.
#include <set>
#include <string>

#include "engine/image/sprite_cache.h"
#include "engine/render/draw_list.h"
#include "engine/render/sprite_sheet.h"
#include "engine/runtime/component.h"
#include "engine/runtime/enum_names.h"
#include "engine/runtime/math.h"

namespace kivo {

class SpriteRenderer : public Component, public Drawable {
  KIVO_COMPONENT(SpriteRenderer)
 public:
  enum class DrawMode { Simple = 0, Sliced = 1 };

  SpriteRef sprite;
  Color color;
  bool flipX = false;
  bool flipY = false;
  int sortingLayer = 0;
  int sortingOrder = 0;
  DrawMode drawMode = DrawMode::Simple;
  Vec2 size{1, 1};  // Sliced: world units before the object's scale
  SpriteSheetRef sheet;

  template <class V>
  void Fields(V& v) {
    v.Field("sprite", sprite);
    v.Field("color", color);
    v.Field("flipX", flipX);
    v.Field("flipY", flipY);
    v.Field("sortingLayer", sortingLayer);
    v.Field("sortingOrder", sortingOrder);
    v.Field("drawMode", drawMode);
    v.Field("size", size);
    v.Field("sheet", sheet);
  }

  void Draw(DrawList& list) override;
  DrawSpace Space() const override { return DrawSpace::World; }
  int SortingKey() const override { return SortingKeyOf(sortingLayer, sortingOrder); }
  // Layers dominate orders; orders stay within +-32767.
  static int SortingKeyOf(int layer, int order) { return layer * 65536 + order; }

  // The sprite's size in world units at scale 1.
  Vec2 NaturalSize() const;
  // Takes the animator's current frame, if there is an animator and its frame changed.
  void FollowAnimator();

 private:
  std::string shownFrame_;
  std::set<std::string, std::less<>> missingFrames_;
};

KIVO_ENUM_NAMES(SpriteRenderer::DrawMode, Simple, Sliced)

}  // namespace kivo
