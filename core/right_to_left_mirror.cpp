/*
 * Follows the selected locale and flips the object's layout in place whenever the reading
 * direction differs from the one last applied. Follow compares the locale with mirrored_ and calls
 * Mirror, which runs MirrorOne on the object and then walks down its children. Since each flip is
 * its own inverse, no original values are stored; the layout is right only as long as mirrored_
 * tells truly how often it was flipped.
 */
#include "core/right_to_left_mirror.h"

#include <utility>

#include "engine/runtime/object.h"
#include "engine/runtime/registry.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(RightToLeftMirror)

namespace {

ui::TextAnchor Flip(ui::TextAnchor a) {
  int i = static_cast<int>(a);
  // Anchors are numbered row by row, three to a row. Value 3 is in column 0 and becomes 3 - 0 + 2
  // = 5, while the middle value 4 becomes 4 - 1 + 1 = 4.
  int column = i % 3;
  return static_cast<ui::TextAnchor>(i - column + (2 - column));
}

void FlipScale(Object& o) {
  o.SetLocalScale({-o.localScale().x, o.localScale().y});
}

// A picture turns about its own middle; one pinned by an edge turns its children instead, so
// that it stays where the mirrored rect puts it.
void FlipGraphic(Object& o) {
  auto* rt = o.GetComponent<ui::RectTransform>();
  if (!rt || rt->pivot.x == 0.5f) return FlipScale(o);
  for (auto& child : o.children()) FlipScale(*child);
}

void MirrorOne(Object& o, bool flipGraphic) {
  if (auto* rt = o.GetComponent<ui::RectTransform>()) {
    // Saved because the next line overwrites it: anchors 0.1 to 0.4 become 0.6 to 0.9, and minimum
    // stays below maximum.
    float minX = rt->anchorMin.x;
    rt->anchorMin.x = 1 - rt->anchorMax.x;
    rt->anchorMax.x = 1 - minX;
    rt->pivot.x = 1 - rt->pivot.x;
    rt->anchoredPosition.x = -rt->anchoredPosition.x;
  }
  if (flipGraphic) FlipGraphic(o);
  if (auto* label = o.GetComponent<ui::Label>()) label->alignment = Flip(label->alignment);
  if (auto* row = o.GetComponent<ui::HorizontalLayoutGroup>()) {
    row->reverseArrangement = !row->reverseArrangement;
    std::swap(row->padding.left, row->padding.right);
    row->childAlignment = Flip(row->childAlignment);
  }
  if (auto* grid = o.GetComponent<ui::GridLayoutGroup>()) {
    // Cells fill from the other side: the first cell of a right-to-left grid is on the right.
    using C = ui::GridLayoutGroup::Corner;
    switch (grid->startCorner) {
      case C::UpperLeft:
        grid->startCorner = C::UpperRight;
        break;
      case C::UpperRight:
        grid->startCorner = C::UpperLeft;
        break;
      case C::LowerLeft:
        grid->startCorner = C::LowerRight;
        break;
      case C::LowerRight:
        grid->startCorner = C::LowerLeft;
        break;
    }
    std::swap(grid->padding.left, grid->padding.right);
    grid->childAlignment = Flip(grid->childAlignment);
  }
  if (auto* column = o.GetComponent<ui::VerticalLayoutGroup>()) {
    std::swap(column->padding.left, column->padding.right);
    column->childAlignment = Flip(column->childAlignment);
  }
}

}  // namespace

void RightToLeftMirror::Mirror(Object& object, bool includeChildren, bool flipGraphic) {
  MirrorOne(object, flipGraphic);
  if (!includeChildren) return;
  // A child with its own mirror is skipped with its whole subtree, or it would be flipped twice
  // and look unchanged. The graphic turn is not passed down; it belongs to the top object alone.
  for (auto& child : object.children())
    if (!child->GetComponent<RightToLeftMirror>()) Mirror(*child, true, false);
}

void RightToLeftMirror::Awake() {
  Ref<RightToLeftMirror> self(this);
  subscription_ =
      text::LocaleSubscription(text::Localization::Shared(), [self](const text::Locale&) {
        if (self) self->Follow();
      });
  Follow();
}

void RightToLeftMirror::Follow() {
  const text::Locale* locale = text::Localization::Shared().Selected();
  bool rightToLeft = locale && locale->rightToLeft;
  // No selected locale counts as left to right. Without this return, a change between two
  // languages of the same direction would undo the mirroring.
  if (rightToLeft == mirrored_) return;
  Mirror(object(), includeChildren, flipGraphic);
  mirrored_ = rightToLeft;
}

}  // namespace kivo
