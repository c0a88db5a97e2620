#pragma once
// The results panel's animated line: a line of points that grows from its first point to its
// last. Each segment takes animationDuration / (number of points); while segment i runs, every
// point after i sits on the moving end, so the line is drawn point by point. A line of one
// point, or a zero duration, is shown whole at once.
//
// Layout: {"type": "LineAnimator", "points": ["@./P1#RectTransform", ...], "animationDuration": 2}
//         the points are small pictures (dots) laid out along the line's path.
#include <vector>

#include "engine/runtime/component.h"
#include "engine/runtime/math.h"
#include "engine/ui/rect_transform.h"

namespace kivo {

// Where every point of a growing line sits SECONDS after the start.
class LineGrowth {
 public:
  LineGrowth(std::vector<Vec2> points, float duration);
  std::vector<Vec2> At(double seconds) const;
  bool Done(double seconds) const;

 private:
  std::vector<Vec2> points_;
  double segment_;  // seconds a segment takes
};

class LineAnimator : public Component {
  KIVO_COMPONENT(LineAnimator)
 public:
  std::vector<Ref<ui::RectTransform>> points;
  float animationDuration = 5;

  template <class V>
  void Fields(V& v) {
    v.Field("points", points);
    v.Field("animationDuration", animationDuration);
  }
  std::string DidLoadLayout() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Place(const std::vector<Vec2>& at);

  std::vector<Vec2> laidOut_;
  bool running_ = false;
  double started_ = 0;
};

}  // namespace kivo
