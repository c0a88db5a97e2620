#pragma once
// A picture or a plain colour filling the object's rect: simple (stretched, or fitted with
// preserveAspect), sliced (nine-slice, corners kept) or filled (cut by fillAmount along x
// or y). Without a sprite it draws a solid colour.
#include "engine/image/sprite_cache.h"
#include "engine/runtime/enum_names.h"
#include "engine/ui/graphic.h"

namespace kivo::ui {

class Image : public Graphic {
  KIVO_COMPONENT(Image)
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical };

  SpriteRef sprite;
  Type type = Type::Simple;
  bool preserveAspect = false;
  float pixelsPerUnitMultiplier = 1;  // sliced: larger values draw thinner borders
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;  // 0: from left/bottom, 1: from right/top
  float fillAmount = 1;

  template <class V>
  void Fields(V& v) {
    v.Field("sprite", sprite);
    v.Field("color", color);
    v.Field("imageType", type);  // "type" names the component in layouts
    v.Field("preserveAspect", preserveAspect);
    v.Field("pixelsPerUnitMultiplier", pixelsPerUnitMultiplier);
    v.Field("fillMethod", fillMethod);
    v.Field("fillOrigin", fillOrigin);
    v.Field("fillAmount", fillAmount);
    v.Field("raycastTarget", raycastTarget);
    v.Op("SetNativeSize", &Image::SetNativeSize);
  }
  std::string DidLoadLayout() override;
  void Awake() override;

  // Sizes the rect to the sprite's pixels.
  void SetNativeSize();
  bool LayoutSizes(int axis, float& min, float& preferred) override;

 protected:
  void DrawGraphic(DrawList& list) override;
};

KIVO_ENUM_NAMES(Image::Type, Simple, Sliced, Tiled, Filled)
KIVO_ENUM_NAMES(Image::FillMethod, Horizontal, Vertical)

}  // namespace kivo::ui
