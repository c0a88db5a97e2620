/*
 * Puts one world-space item on the draw list for a sprite, or none when there is nothing visible.
 * Draw runs FollowAnimator first, so a new animation frame is shown in the same pass, then picks a
 * nine-slice rectangle or a four-corner quad. The last frame name taken is remembered between
 * draws, so the lookup runs only when the name changes.
 */
#include "engine/render/sprite_renderer.h"

#include <utility>

#include "engine/anim/animator.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(SpriteRenderer)

Vec2 SpriteRenderer::NaturalSize() const {
  if (!sprite.sprite || sprite->pixelsPerUnit <= 0) return {};
  return {sprite->rect.width / sprite->pixelsPerUnit, sprite->rect.height / sprite->pixelsPerUnit};
}

void SpriteRenderer::FollowAnimator() {
  auto* animator = object().GetComponent<anim::Animator>();
  if (!animator) return;
  const std::string& frame = animator->CurrentSpriteFrame();
  if (frame.empty() || frame == shownFrame_) return;
  // Recorded before the lookup, so a frame that is missing is not looked up again on every draw
  // while the animator stays on it.
  shownFrame_ = frame;
  std::shared_ptr<const Sprite> next = sheet ? sheet->Find(frame) : LoadSprite(frame);
  if (!next) {
    if (missingFrames_.insert(frame).second)
      log::Warning("SpriteRenderer on \"" + object().Path() + "\": no frame \"" + frame + "\"" +
                   (sheet ? " in " + sheet.path : std::string()));
    return;
  }
  sprite = SpriteRef(std::move(next));
}

void SpriteRenderer::Draw(DrawList& list) {
  FollowAnimator();
  const Sprite* s = sprite.sprite.get();
  if (!s || !s->image || color.a <= 0) return;
  const Object& o = object();
  Vec2 scale = o.LossyScale();
  if (drawMode == DrawMode::Sliced && s->border.Any() && o.Rotation() == 0 && scale.x > 0 &&
      scale.y > 0 && s->pixelsPerUnit > 0) {
    // Nine-slice needs an axis-aligned rect: rotated sliced sprites fall back to a quad.
    DrawItem item;
    item.kind = DrawItem::Kind::NineSlice;
    item.space = DrawSpace::World;
    Vec2 extent{size.x * scale.x, size.y * scale.y};
    // With size 2x1, scale 3 and pivot 0.5, the extent is 6x3 and the origin lies 3 left of and
    // 1.5 below the position.
    Vec2 origin = o.Position() - Vec2{extent.x * s->pivot.x, extent.y * s->pivot.y};
    item.rect = {origin.x, origin.y, extent.x, extent.y};
    item.image = s->image;
    item.source = s->rect;
    item.border = s->border;
    item.borderScale = scale.y / s->pixelsPerUnit;
    item.color = color;
    list.Add(std::move(item));
    return;
  }
  Vec2 extent = drawMode == DrawMode::Sliced ? size : NaturalSize();
  float left = -extent.x * s->pivot.x, bottom = -extent.y * s->pivot.y;
  float right = left + extent.x, top = bottom + extent.y;
  // Swapping edges mirrors the picture but keeps the area covered, since the pivot offset is
  // already applied.
  if (flipX) std::swap(left, right);
  if (flipY) std::swap(bottom, top);
  DrawItem item;
  item.kind = DrawItem::Kind::Image;
  item.space = DrawSpace::World;
  item.quad[0] = o.LocalToWorld({left, bottom});
  item.quad[1] = o.LocalToWorld({right, bottom});
  item.quad[2] = o.LocalToWorld({right, top});
  item.quad[3] = o.LocalToWorld({left, top});
  item.image = s->image;
  item.source = s->rect;
  item.color = color;
  list.Add(std::move(item));
}

}  // namespace kivo
