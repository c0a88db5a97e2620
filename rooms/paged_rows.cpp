/*
 * Sets a list content's height from its row count, keeps its width, and ignores a null content.
 */
#include "rooms/paged_rows.h"

#include "engine/ui/layout_pass.h"

namespace kivo {

void FitContentToRows(Object* content, float rowHeight, int spacing, int count) {
  if (!content) return;
  auto& rect = ui::RectOf(*content);
  // Each row brings one spacing, the last included: height 100, spacing 10 and 3 rows give 330.
  rect.sizeDelta = {rect.sizeDelta.x,
                    (rowHeight + static_cast<float>(spacing)) * static_cast<float>(count)};
  ui::MarkLayoutDirty(*content);
}

}  // namespace kivo
