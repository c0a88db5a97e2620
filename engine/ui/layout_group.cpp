/*
 * Measures objects and places the children of horizontal, vertical and grid groups, one axis at a
 * time. GetLayoutSizes yields an object's minimum, preferred and flexible size; a group answers
 * through CalcSizes, which in rows and columns asks the children in turn, so sizes travel up the
 * tree. Arrange then hands the room the group really has down to the children. Widths have to be
 * arranged before heights are measured, because the height of a grid or of wrapped text depends on
 * the width already set.
 */
#include "engine/ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "engine/runtime/registry.h"
#include "engine/ui/graphic.h"

namespace kivo::ui {

KIVO_REGISTER_COMPONENT(LayoutElement)
KIVO_REGISTER_COMPONENT(HorizontalLayoutGroup)
KIVO_REGISTER_COMPONENT(VerticalLayoutGroup)
KIVO_REGISTER_COMPONENT(GridLayoutGroup)
KIVO_REGISTER_COMPONENT(ContentSizeFitter)

namespace {
float Axis(Vec2 v, int axis) {
  return axis == 0 ? v.x : v.y;
}
float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}
std::vector<const Object*>*& SizeQueries() {
  static std::vector<const Object*>* log = nullptr;
  return log;
}
}  // namespace

// The caller owns the vector and must pass null before it goes away, since GetLayoutSizes keeps
// adding to it.
void LogSizeQueries(std::vector<const Object*>* log) {
  SizeQueries() = log;
}

// The first enabled group on the object decides; without one, the largest wishes of its graphics
// count. An enabled LayoutElement then overrides single values.
void GetLayoutSizes(Object& object, int axis, float& min, float& preferred, float& flexible) {
  min = preferred = flexible = 0;
  if (auto* log = SizeQueries()) log->push_back(&object);
  bool fromGroup = false;
  for (auto& c : object.components()) {
    if (!c->enabled()) continue;
    if (auto* group = CastComponent<LayoutGroup>(c.get())) {
      group->CalcSizes(axis, min, preferred, flexible);
      fromGroup = true;
      break;
    }
  }
  if (!fromGroup) {
    for (auto& c : object.components()) {
      auto* g = CastComponent<Graphic>(c.get());
      float gMin = 0, gPref = 0;
      if (g && g->enabled() && g->LayoutSizes(axis, gMin, gPref)) {
        min = std::max(min, gMin);
        preferred = std::max(preferred, gPref);
      }
    }
  }
  if (auto* e = object.GetComponent<LayoutElement>(); e && e->enabled()) {
    float eMin = axis == 0 ? e->minWidth : e->minHeight;
    float ePref = axis == 0 ? e->preferredWidth : e->preferredHeight;
    float eFlex = axis == 0 ? e->flexibleWidth : e->flexibleHeight;
    // Negative means not set, so 0 is a real override. An override can also shrink: a label
    // wanting 120 with preferredWidth 80 gets 80.
    if (eMin >= 0) min = eMin;
    if (ePref >= 0) preferred = ePref;
    if (eFlex >= 0) flexible = eFlex;
  }
  // Arrange interpolates from minimum to preferred and relies on this order.
  preferred = std::max(preferred, min);
}

float PreferredSize(Object& object, int axis) {
  float min, pref, flex;
  GetLayoutSizes(object, axis, min, pref, flex);
  return pref;
}

// ---- LayoutGroup ----

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
  std::vector<RectTransform*> out;
  for (auto& child : object().children()) {
    if (!child->activeInHierarchy()) continue;
    auto* rt = child->GetComponent<RectTransform>();
    if (!rt) continue;
    if (auto* e = child->GetComponent<LayoutElement>(); e && e->enabled() && e->ignoreLayout)
      continue;
    out.push_back(rt);
  }
  return out;
}

float LayoutGroup::AlignmentOnAxis(int axis) const {
  int a = static_cast<int>(childAlignment);
  return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

// With 300 available, padding 10 before and 20 after and 200 required, 70 is left over and
// centring starts at 10 + 35 = 45. Too little room makes the surplus negative, so centred content
// sticks out on both sides.
float LayoutGroup::StartOffset(int axis, float requiredWithoutPadding) const {
  auto* rt = object().GetComponent<RectTransform>();
  float available = rt ? Axis(rt->size(), axis) : 0;
  float surplus = available - (requiredWithoutPadding + PaddingAlong(axis));
  float start = static_cast<float>(axis == 0 ? padding.left : padding.top);
  return start + surplus * AlignmentOnAxis(axis);
}

void LayoutGroup::SetChild(RectTransform& child, int axis, float pos, float size) {
  child.SetInsetAndSizeFromParentEdge(axis == 0 ? Edge::Left : Edge::Top, pos, size);
}

// ---- Horizontal and vertical ----

void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform& child, int axis, float& min,
                                                 float& preferred, float& flexible) const {
  // A child the group does not control counts with its present size as both minimum and preferred,
  // so its own size stays. Force-expand still gives it a flexible share, which widens its slot,
  // not the child.
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool expand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
  if (control) {
    GetLayoutSizes(child.object(), axis, min, preferred, flexible);
  } else {
    auto* own = object().GetComponent<RectTransform>();
    Vec2 parentSize = own ? own->size() : child.lastParentSize();
    min = preferred = Axis(child.SizeIn(parentSize), axis);
    flexible = 0;
  }
  if (expand) flexible = std::max(flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalcSizes(int axis, float& min, float& preferred,
                                                float& flexible) {
  // True when axis is the one the children are lined up along: sizes add up there, while across it
  // the largest child counts.
  bool main = (axis == 1) == vertical_;
  float pad = PaddingAlong(axis);
  min = preferred = flexible = 0;
  auto children = LayoutChildren();
  for (auto* child : children) {
    float cMin, cPref, cFlex;
    ChildSizes(*child, axis, cMin, cPref, cFlex);
    if (main) {
      min += cMin;
      preferred += cPref;
      flexible += cFlex;
    } else {
      min = std::max(min, cMin);
      preferred = std::max(preferred, cPref);
      flexible = std::max(flexible, cFlex);
    }
  }
  // n children have n - 1 gaps. The check for empty matters because size() - 1 is unsigned and
  // would wrap to a huge number.
  if (main && !children.empty()) {
    float gaps = spacing * static_cast<float>(children.size() - 1);
    min += gaps;
    preferred += gaps;
  }
  min += pad;
  preferred += pad;
}

void HorizontalOrVerticalLayoutGroup::Arrange(int axis) {
  auto* own = object().GetComponent<RectTransform>();
  if (!own) return;
  auto children = LayoutChildren();
  if (reverseArrangement) std::reverse(children.begin(), children.end());
  bool control = axis == 0 ? childControlWidth : childControlHeight;
  bool main = (axis == 1) == vertical_;
  float size = Axis(own->size(), axis);
  float inner = size - PaddingAlong(axis);

  if (!main) {
    for (auto* child : children) {
      float cMin, cPref, cFlex;
      ChildSizes(*child, axis, cMin, cPref, cFlex);
      // With inner 200, a child with minimum 50 and preferred 120 gets 120, a flexible one 200,
      // and one with minimum 250 gets 250 and overflows. The inner max keeps the upper bound from
      // falling under cMin, which std::clamp requires.
      float required = std::clamp(inner, cMin, std::max(cMin, cFlex > 0 ? size : cPref));
      float start = StartOffset(axis, required);
      if (control) {
        SetChild(*child, axis, start, required);
      } else {
        float current = Axis(child->SizeIn(own->size()), axis);
        SetChild(*child, axis, start + (required - current) * AlignmentOnAxis(axis), current);
      }
    }
    return;
  }

  float totalMin, totalPref, totalFlex;
  CalcSizes(axis, totalMin, totalPref, totalFlex);
  float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
  // Above the preferred total, flexible shares divide the surplus: 100 over with shares 1 and 3
  // adds 25 and 75. Below it, a size of 250 between totals 100 and 300 gives a lerp of 0.75, and a
  // child wanting 20 to 60 gets 50.
  float flexMultiplier = 0, minMaxLerp = 0;
  if (size > totalPref) {
    // totalPref includes the padding and StartOffset adds it again, so it is taken off first.
    if (totalFlex == 0)
      pos = StartOffset(axis, totalPref - PaddingAlong(axis));
    else
      flexMultiplier = (size - totalPref) / totalFlex;
  }
  // Below the preferred total, children shrink from preferred towards min together.
  if (totalMin != totalPref)
    minMaxLerp = std::clamp((size - totalMin) / (totalPref - totalMin), 0.f, 1.f);
  for (auto* child : children) {
    float cMin, cPref, cFlex;
    ChildSizes(*child, axis, cMin, cPref, cFlex);
    float childSize = Lerp(cMin, cPref, minMaxLerp) + cFlex * flexMultiplier;
    if (control) {
      SetChild(*child, axis, pos, childSize);
    } else {
      float current = Axis(child->SizeIn(own->size()), axis);
      SetChild(*child, axis, pos + (childSize - current) * AlignmentOnAxis(axis), current);
    }
    // Advances by the slot, not the child's own size, so an uncontrolled child does not shift its
    // neighbours.
    pos += childSize + spacing;
  }
}

// ---- Grid ----

std::string GridLayoutGroup::DidLoadLayout() {
  if (cellSize.x <= 0 || cellSize.y <= 0) return "cellSize must be positive";
  if (constraint != Constraint::Flexible && constraintCount < 1)
    return "constraintCount must be at least 1";
  return {};
}

int GridLayoutGroup::ColumnsFor(float width, int count) const {
  if (constraint == Constraint::FixedColumnCount) return std::max(1, constraintCount);
  if (constraint == Constraint::FixedRowCount)
    return std::max(1, (count + constraintCount - 1) / std::max(1, constraintCount));
  // n columns have n - 1 spacings, so one is added to the width before dividing. Width 310 with
  // padding 20, cells of 90 and spacing 10 gives 300.001 / 100, so 3 columns; the 0.001 keeps
  // rounding from turning an exact fit into 2.
  return std::max(1,
                  static_cast<int>(std::floor((width - padding.Horizontal() + spacing.x + 0.001f) /
                                              (cellSize.x + spacing.x))));
}

void GridLayoutGroup::CalcSizes(int axis, float& min, float& preferred, float& flexible) {
  int n = static_cast<int>(LayoutChildren().size());
  flexible = 0;
  if (axis == 0) {
    int minCols = 1, prefCols = 1;
    if (constraint == Constraint::Flexible) {
      // Prefers a roughly square grid: 7 children give 3 columns.
      prefCols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
    } else {
      minCols = prefCols = ColumnsFor(0, n);
    }
    min = padding.Horizontal() + minCols * cellSize.x + (minCols - 1) * spacing.x;
    preferred = padding.Horizontal() + prefCols * cellSize.x + (prefCols - 1) * spacing.x;
    return;
  }
  auto* own = object().GetComponent<RectTransform>();
  float width = own ? own->size().x : 0;
  int cols = ColumnsFor(width, n);
  int rows = constraint == Constraint::FixedRowCount ? constraintCount : (n + cols - 1) / cols;
  rows = std::max(rows, 1);
  min = preferred = padding.Vertical() + rows * cellSize.y + (rows - 1) * spacing.y;
}

void GridLayoutGroup::Arrange(int axis) {
  auto* own = object().GetComponent<RectTransform>();
  if (!own) return;
  auto children = LayoutChildren();
  int n = static_cast<int>(children.size());
  if (n == 0) return;
  Vec2 size = own->size();
  int cellsX = ColumnsFor(size.x, n);
  int cellsY;
  if (constraint == Constraint::FixedRowCount)
    cellsY = constraintCount;
  else if (constraint == Constraint::FixedColumnCount)
    cellsY = (n + cellsX - 1) / cellsX;
  else
    cellsY =
        std::max(1, static_cast<int>(std::floor((size.y - padding.Vertical() + spacing.y + 0.001f) /
                                                (cellSize.y + spacing.y))));
  // Values 1 and 3 mirror the columns, 2 and 3 the rows.
  int cornerX = static_cast<int>(startCorner) % 2, cornerY = static_cast<int>(startCorner) / 2;
  int perMain, actualX, actualY;
  if (startAxis == Axis::Horizontal) {
    perMain = cellsX;
    // Counts cells in use, so that alignment works on the real block: 2 children in a grid 4 wide
    // make actualX 2.
    actualX = std::clamp(cellsX, 1, n);
    actualY = std::clamp(cellsY, 1, (n + perMain - 1) / perMain);
  } else {
    perMain = cellsY;
    actualY = std::clamp(cellsY, 1, n);
    actualX = std::clamp(cellsX, 1, (n + perMain - 1) / perMain);
  }
  float required = axis == 0 ? actualX * cellSize.x + (actualX - 1) * spacing.x
                             : actualY * cellSize.y + (actualY - 1) * spacing.y;
  float start = StartOffset(axis, required);
  for (int i = 0; i < n; ++i) {
    // In rows of 3, child 3 lands at x 0, y 1; when starting from the right, x becomes 3 - 1 - 0 =
    // 2.
    int x = startAxis == Axis::Horizontal ? i % perMain : i / perMain;
    int y = startAxis == Axis::Horizontal ? i / perMain : i % perMain;
    if (cornerX == 1) x = actualX - 1 - x;
    if (cornerY == 1) y = actualY - 1 - y;
    auto* child = children[static_cast<size_t>(i)];
    if (axis == 0)
      SetChild(*child, 0, start + (cellSize.x + spacing.x) * static_cast<float>(x), cellSize.x);
    else
      SetChild(*child, 1, start + (cellSize.y + spacing.y) * static_cast<float>(y), cellSize.y);
  }
}

}  // namespace kivo::ui
