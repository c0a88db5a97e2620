#pragma once
// What the coin history and the winners lists share: the query of the paging's current page,
// rows made from a template with their holder filled, and a content height that keeps every
// row made so far reachable.
#include <string>
#include <vector>

#include "core/pagination_system.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/ref.h"
#include "engine/runtime/world.h"
#include "engine/ui/rect_transform.h"
#include "rooms/list_request.h"

namespace kivo {

// The page query for PAGING's current page (the first page of the default size without one).
inline std::string CurrentPageQuery(const PaginationSystem* paging) {
  return PagingQuery(paging ? paging->pageNumber : 0,
                     paging ? paging->paginationSize : PaginationSystem::kDefaultPageSize);
}

// CONTENT made as tall as COUNT rows of ROWHEIGHT with SPACING between them.
void FitContentToRows(Object* content, float rowHeight, int spacing, int count);

// One row from TEMPLATE under PARENT for each of RECORDS, its HOLDER filled by FILL; ROWHEIGHT
// takes the template's height from the first row. WHAT names the row kind in a log line.
template <class Holder, class Record, class Fill>
void SpawnRows(World& world, const PrefabRef& rowTemplate, Object& parent,
               const std::vector<Record>& records, float& rowHeight, const char* what, Fill fill) {
  for (const Record& record : records) {
    Object* row = world.layouts().Instantiate(rowTemplate, &parent);
    if (!row) continue;
    if (rowHeight == 0) rowHeight = ui::RectOf(*row).sizeDelta.y;
    auto* holder = row->GetComponentInChildren<Holder>(true);
    if (!holder) {
      log::Error(std::string("The ") + what + " row template has no holder for its details.");
      continue;
    }
    fill(*holder, record);
  }
}

}  // namespace kivo
