/*
 * Rejects an alpha outside 0 to 1 with an error text; empty means accepted.
 */
#include "engine/ui/canvas_group.h"

#include "engine/runtime/registry.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(CanvasGroup)

std::string CanvasGroup::DidLoadLayout() {
  if (alpha < 0 || alpha > 1) return "alpha must lie between 0 and 1";
  return {};
}

}  // namespace kivo::ui
