/*
 * Moves a row of points so that a line appears to grow along them. LineGrowth turns elapsed
 * seconds into positions; LineAnimator records the laid-out positions when enabled, places the
 * growing ones on each Update, and puts the originals back when disabled, so the next enable does
 * not record a half-grown line.
 */
#include "games/quiz/line_animator.h"

#include <algorithm>

#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {

KIVO_REGISTER_COMPONENT(LineAnimator)

LineGrowth::LineGrowth(std::vector<Vec2> points, float duration)
    : points_(std::move(points)),
      segment_(points_.empty() || !(duration > 0)
                   ? 0.0
                   : static_cast<double>(duration) / points_.size()) {}

// With 4 points and a duration of 2, a segment takes 0.5 s. At 0.75 s, i is 1 and t is 0.5, so
// points 2 and 3 sit halfway between points 1 and 2. Growth is done at 1.5 s, as 4 points have 3
// segments.
std::vector<Vec2> LineGrowth::At(double seconds) const {
  std::vector<Vec2> at = points_;
  if (points_.size() < 2 || Done(seconds)) return at;
  const size_t i = segment_ > 0 ? static_cast<size_t>(seconds / segment_) : points_.size();
  if (i + 1 >= points_.size()) return at;
  const double t = std::clamp((seconds - static_cast<double>(i) * segment_) / segment_, 0.0, 1.0);
  const Vec2 a = points_[i], b = points_[i + 1];
  const Vec2 moving{static_cast<float>(a.x + (b.x - a.x) * t),
                    static_cast<float>(a.y + (b.y - a.y) * t)};
  for (size_t k = i + 1; k < at.size(); ++k) at[k] = moving;
  return at;
}

bool LineGrowth::Done(double seconds) const {
  return points_.size() < 2 || segment_ <= 0 ||
         seconds >= segment_ * static_cast<double>(points_.size() - 1);
}

std::string LineAnimator::DidLoadLayout() {
  // The negated comparison refuses NaN as well.
  if (!(animationDuration >= 0)) return "animationDuration must not be negative";
  for (auto& p : points)
    if (!p) return "a line point does not name a RectTransform";
  return {};
}

void LineAnimator::Place(const std::vector<Vec2>& at) {
  for (size_t i = 0; i < points.size() && i < at.size(); ++i)
    if (points[i]) points[i]->anchoredPosition = at[i];
}

void LineAnimator::OnEnable() {
  laidOut_.clear();
  // A null point still takes a slot, so laidOut_ keeps the same indexes as points.
  for (auto& p : points) laidOut_.push_back(p ? p->anchoredPosition : Vec2{});
  started_ = world().time().time;
  running_ = true;
  Place(LineGrowth(laidOut_, animationDuration).At(0));
}

void LineAnimator::OnDisable() {
  // Shown again, the line grows again from its laid-out points.
  if (running_ || !laidOut_.empty()) Place(laidOut_);
  running_ = false;
}

void LineAnimator::Update() {
  if (!running_) return;
  const double t = world().time().time - started_;
  LineGrowth growth(laidOut_, animationDuration);
  Place(growth.At(t));
  if (growth.Done(t)) running_ = false;
}

}  // namespace kivo
