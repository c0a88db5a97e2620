#pragma once
// Layout groups place their active children in a row, a column or a grid; a content size
// fitter sizes its rect to what its group or text prefers; a layout element overrides the
// sizes a child offers.
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/enum_names.h"
#include "engine/runtime/math.h"
#include "engine/ui/rect_transform.h"

namespace kivo::ui {

struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  template <class V>
  void Fields(V& v) {
    v.Field("left", left);
    v.Field("right", right);
    v.Field("top", top);
    v.Field("bottom", bottom);
  }
  float Horizontal() const { return static_cast<float>(left + right); }
  float Vertical() const { return static_cast<float>(top + bottom); }
};

// Where content sits in a rect: upper, middle or lower by left, center or right.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class LayoutElement : public Component {
  KIVO_COMPONENT(LayoutElement)
 public:
  bool ignoreLayout = false;
  float minWidth = -1, minHeight = -1;  // -1: not set
  float preferredWidth = -1, preferredHeight = -1;
  float flexibleWidth = -1, flexibleHeight = -1;
  template <class V>
  void Fields(V& v) {
    v.Field("ignoreLayout", ignoreLayout);
    v.Field("minWidth", minWidth);
    v.Field("minHeight", minHeight);
    v.Field("preferredWidth", preferredWidth);
    v.Field("preferredHeight", preferredHeight);
    v.Field("flexibleWidth", flexibleWidth);
    v.Field("flexibleHeight", flexibleHeight);
  }
};

class LayoutGroup : public Component {
 public:
  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  // The group's own min, preferred and flexible size along axis (0 = x, 1 = y).
  virtual void CalcSizes(int axis, float& min, float& preferred, float& flexible) = 0;
  // Places the children along one axis inside the group's current rect.
  virtual void Arrange(int axis) = 0;

 protected:
  std::vector<RectTransform*> LayoutChildren() const;
  // Offset from the start edge (left or top) of a block of the given size without padding.
  float StartOffset(int axis, float requiredWithoutPadding) const;
  float AlignmentOnAxis(int axis) const;
  float PaddingAlong(int axis) const {
    return axis == 0 ? padding.Horizontal() : padding.Vertical();
  }
  static void SetChild(RectTransform& child, int axis, float pos, float size);
};

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
 public:
  float spacing = 0;
  bool childControlWidth = true;
  bool childControlHeight = true;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  bool reverseArrangement = false;

  void CalcSizes(int axis, float& min, float& preferred, float& flexible) override;
  void Arrange(int axis) override;

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  template <class V>
  void GroupFields(V& v) {
    v.Field("padding", padding);
    v.Field("childAlignment", childAlignment);
    v.Field("spacing", spacing);
    v.Field("childControlWidth", childControlWidth);
    v.Field("childControlHeight", childControlHeight);
    v.Field("childForceExpandWidth", childForceExpandWidth);
    v.Field("childForceExpandHeight", childForceExpandHeight);
    v.Field("reverseArrangement", reverseArrangement);
  }

 private:
  void ChildSizes(RectTransform& child, int axis, float& min, float& preferred,
                  float& flexible) const;
  bool vertical_;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  KIVO_COMPONENT(HorizontalLayoutGroup)
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  template <class V>
  void Fields(V& v) {
    GroupFields(v);
  }
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
  KIVO_COMPONENT(VerticalLayoutGroup)
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  template <class V>
  void Fields(V& v) {
    GroupFields(v);
  }
};

class GridLayoutGroup : public LayoutGroup {
  KIVO_COMPONENT(GridLayoutGroup)
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vec2 cellSize{100, 100};
  Vec2 spacing;
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  template <class V>
  void Fields(V& v) {
    v.Field("padding", padding);
    v.Field("childAlignment", childAlignment);
    v.Field("cellSize", cellSize);
    v.Field("spacing", spacing);
    v.Field("startCorner", startCorner);
    v.Field("startAxis", startAxis);
    v.Field("constraint", constraint);
    v.Field("constraintCount", constraintCount);
  }
  std::string DidLoadLayout() override;
  void CalcSizes(int axis, float& min, float& preferred, float& flexible) override;
  void Arrange(int axis) override;

 private:
  int ColumnsFor(float width, int count) const;
};

class ContentSizeFitter : public Component {
  KIVO_COMPONENT(ContentSizeFitter)
 public:
  enum class FitMode { Unconstrained, MinSize, PreferredSize };
  FitMode horizontalFit = FitMode::Unconstrained;
  FitMode verticalFit = FitMode::Unconstrained;
  template <class V>
  void Fields(V& v) {
    v.Field("horizontalFit", horizontalFit);
    v.Field("verticalFit", verticalFit);
  }
};

// The min, preferred and flexible size an object offers along axis: from its layout group,
// else its graphics (text, picture), then overridden by a layout element.
void GetLayoutSizes(Object& object, int axis, float& min, float& preferred, float& flexible);
float PreferredSize(Object& object, int axis);
// While a layout pass runs it names here every object whose sizes it asked for: only those
// objects' graphics can move a rect of the pass (null: nobody listens).
void LogSizeQueries(std::vector<const Object*>* log);

KIVO_ENUM_NAMES(TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter,
                MiddleRight, LowerLeft, LowerCenter, LowerRight)
KIVO_ENUM_NAMES(GridLayoutGroup::Corner, UpperLeft, UpperRight, LowerLeft, LowerRight)
KIVO_ENUM_NAMES(GridLayoutGroup::Axis, Horizontal, Vertical)
KIVO_ENUM_NAMES(GridLayoutGroup::Constraint, Flexible, FixedColumnCount, FixedRowCount)
KIVO_ENUM_NAMES(ContentSizeFitter::FitMode, Unconstrained, MinSize, PreferredSize)

}  // namespace kivo::ui
