/*
 * Draws a sprite, or a plain coloured rect when there is none, as one canvas draw item.
 * DrawGraphic starts from the object's own rect, trims it for the fill or the aspect ratio, trims
 * the sprite's source area to match and turns the result into a canvas quad. Stretched types with
 * borders take a separate nine-slice path.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(Image)

std::string Image::DidLoadLayout() {
  if (fillAmount < 0 || fillAmount > 1) return "fillAmount must lie between 0 and 1";
  if (pixelsPerUnitMultiplier <= 0) return "pixelsPerUnitMultiplier must be positive";
  return {};
}

void Image::Awake() {
  RectOf(object());
}

void Image::SetNativeSize() {
  if (!sprite) return;
  auto& rt = RectOf(object());
  rt.SetSizeWithCurrentAnchors(0, sprite->rect.width);
  rt.SetSizeWithCurrentAnchors(1, sprite->rect.height);
}

bool Image::LayoutSizes(int axis, float& min, float& preferred) {
  if (!sprite) return false;
  const Sprite& s = *sprite.sprite;
  // Stretched types ask only for room for their borders: 12 on either side with a multiplier of 2
  // gives a preferred width of 12. Other types ask for the sprite's full size.
  if (type == Type::Sliced || type == Type::Tiled) {
    float borders = axis == 0 ? s.border.left + s.border.right : s.border.bottom + s.border.top;
    min = 0;
    preferred = borders / pixelsPerUnitMultiplier;
  } else {
    min = 0;
    preferred = axis == 0 ? s.rect.width : s.rect.height;
  }
  return true;
}

void Image::DrawGraphic(DrawList& list) {
  auto* rt = object().GetComponent<RectTransform>();
  if (!rt) return;
  Rect r = rt->rect();
  DrawItem item;
  item.space = DrawSpace::Canvas;
  item.color = DrawColor();
  // Leaving on an empty rect also keeps the aspect test further down from dividing by a zero
  // height.
  if (item.color.a <= 0 || r.width <= 0 || r.height <= 0) return;

  if (!sprite || !sprite->image) {
    if (type == Type::Filled) {
      float amount = std::clamp(fillAmount, 0.f, 1.f);
      if (amount <= 0) return;
      bool horizontalFill = fillMethod == FillMethod::Horizontal;
      // cut is the part left out: a width of 200 at amount 0.25 loses 150. Origin 0 keeps the low
      // end of the axis; any other value moves the rect up by cut to keep the high end.
      float cut = (horizontalFill ? r.width : r.height) * (1 - amount);
      if (horizontalFill) {
        if (fillOrigin != 0) r.x += cut;
        r.width -= cut;
      } else {
        if (fillOrigin != 0) r.y += cut;
        r.height -= cut;
      }
    }
    item.kind = DrawItem::Kind::Solid;
    CanvasQuad(object(), r, item.quad);
    item.rect = {item.quad[0].x, item.quad[0].y, item.quad[2].x - item.quad[0].x,
                 item.quad[2].y - item.quad[0].y};
    list.Add(std::move(item));
    return;
  }
  const Sprite& s = *sprite.sprite;
  item.image = s.image;
  item.source = s.rect;

  // Without a border there is nothing to slice, so such a sprite falls through and is drawn as a
  // plain image.
  if ((type == Type::Sliced || type == Type::Tiled) && s.border.Any()) {
    item.kind = DrawItem::Kind::NineSlice;
    item.rect = rt->CanvasRect();
    item.border = s.border;
    // Borders shrink together when the rect is smaller than the corners.
    float scale = 1 / pixelsPerUnitMultiplier;
    float bx = (s.border.left + s.border.right) * scale,
          by = (s.border.bottom + s.border.top) * scale;
    // With borders of 20 and 20, a multiplier of 1 and a width of 30, scale becomes 30 / 40 = 0.75
    // and the borders take 15 each. One scale serves both axes.
    if (bx > item.rect.width && bx > 0) scale *= item.rect.width / bx;
    if (by > item.rect.height && by > 0) scale *= item.rect.height / by;
    item.borderScale = scale;
    CanvasQuad(object(), r, item.quad);
    list.Add(std::move(item));
    return;
  }

  if (type == Type::Simple && preserveAspect && s.rect.width > 0 && s.rect.height > 0) {
    float aspect = s.rect.width / s.rect.height;
    // The rect shrinks along the axis with room to spare, and the pivot shares out the gap: a
    // square sprite in a 200 by 100 rect becomes 100 wide, moved 50 to the right at pivot 0.5.
    if (r.width / r.height > aspect) {
      float w = r.height * aspect;
      r.x += (r.width - w) * rt->pivot.x;
      r.width = w;
    } else {
      float h = r.width / aspect;
      r.y += (r.height - h) * rt->pivot.y;
      r.height = h;
    }
  }
  if (type == Type::Filled) {
    float amount = std::clamp(fillAmount, 0.f, 1.f);
    if (amount <= 0) return;
    if (fillMethod == FillMethod::Horizontal) {
      // Rect and source lose the same fraction, so the sprite is cropped, not squeezed.
      float cut = r.width * (1 - amount), cutSrc = s.rect.width * (1 - amount);
      if (fillOrigin == 0) {
        r.width -= cut;
        item.source.width -= cutSrc;
      } else {
        r.x += cut;
        r.width -= cut;
        item.source.x += cutSrc;
        item.source.width -= cutSrc;
      }
    } else {
      // Source rows run top to bottom, the rect bottom to top.
      float cut = r.height * (1 - amount), cutSrc = s.rect.height * (1 - amount);
      if (fillOrigin == 0) {
        r.height -= cut;
        item.source.y += cutSrc;
        item.source.height -= cutSrc;
      } else {
        r.y += cut;
        r.height -= cut;
        item.source.height -= cutSrc;
      }
    }
  }
  item.kind = DrawItem::Kind::Image;
  CanvasQuad(object(), r, item.quad);
  list.Add(std::move(item));
}

}  // namespace kivo::ui
