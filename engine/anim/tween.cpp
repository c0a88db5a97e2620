/*
 * Runs tweens and sequences over time. Tweener::Step advances each root tween, Advance uses up the
 * delay, and Goto does the actual move: it starts the tween once, works out the loop, calls the
 * virtual Apply and fires callbacks. A sequence is itself a tween whose Apply calls Goto on its
 * children, so nesting needs no special case. Handles hold weak pointers and mostly set fields;
 * killing only sets a flag, and Step removes the tween later. User callbacks can re-enter nearly
 * anywhere, so the moving code checks after them whether it is still current.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/anim/world_service.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"
#include "engine/runtime/world.h"

namespace kivo::anim {

// ---- TweenCore ----

double TweenCore::FullDuration() const {
  // Zero length wins over the loop count, so even an endless tween of no duration has a full
  // length of 0.
  if (duration <= 0) return 0;
  if (loops < 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(duration) * std::max(loops, 1);
}

int TweenCore::CompletedLoops() const {
  // With no duration there is nothing to divide by, so the completion flag stands in for the
  // count.
  if (duration <= 0) return completeFired_ ? 1 : 0;
  // Elapsed 1.25 with loops of 0.5 gives floor(2.5) = 2.
  int n = static_cast<int>(std::floor(elapsed / duration));
  return loops >= 0 ? std::min(n, std::max(loops, 1)) : n;
}

float TweenCore::Share(int loop, double loopTime) const {
  // A tween without duration shows its end value at once.
  float t = duration > 0 ? static_cast<float>(loopTime / duration) : 1.0f;
  // Odd yoyo loops run backward, so a yoyo of two loops finishes on its start value. The turn
  // comes before easing, so the way back retraces the same curve.
  if (duration > 0 && loopType == LoopType::Yoyo && loop % 2 == 1) t = 1 - t;
  return std::clamp(t, 0.0f, 1.0f);
}

float TweenCore::EasedShare(int loop, double loopTime) const {
  float t = Share(loop, loopTime);
  // Only the input is clamped; the eased result may leave 0..1, as back and elastic curves do.
  return customEase ? customEase(t) : Evaluate(ease, t, overshoot, period);
}

void TweenCore::Goto(double e, bool reached, bool fire) {
  if (killed) return;
  if (TargetGone()) {
    killed = silentKill = true;
    return;
  }
  // A callback may kill, complete or move this tween; then this move stops where it is.
  uint64_t move = moves_;
  auto interrupted = [&] { return killed || moves_ != move; };
  if (!started) {
    // A sequence child ahead of the playhead stays unstarted, so its start value is read only when
    // its turn comes.
    if (!reached) return;
    // Set before Startup and onStart, so a callback that moves this tween cannot start it a second
    // time.
    started = true;
    Startup();
    if (fire && onStart) onStart();
    if (interrupted() || TargetGone()) return;
  }
  const double full = FullDuration();
  e = std::clamp(e, 0.0, full);
  // Skips a time already shown, which keeps finished sequence children from being written again.
  // rendered_ lets the very first render at 0 through.
  if (rendered_ && e == elapsed) return;
  // Taking a new number tells any outer Goto still running on this tween that it has been
  // overtaken.
  move = ++moves_;
  const double prev = elapsed;
  elapsed = e;
  rendered_ = true;

  const int lastLoop = loops < 0 ? std::numeric_limits<int>::max() : std::max(loops, 1) - 1;
  auto loopOf = [&](double x) -> std::pair<int, double> {
    if (duration <= 0) return {0, 0.0};
    // The exact end belongs to the last loop, not to the start of one more: two loops of 1 s at x
    // = 2 give {1, 1.0}, where the division would give {2, 0}.
    if (x >= full) return {lastLoop, static_cast<double>(duration)};
    int l = static_cast<int>(std::floor(x / duration));
    return {l, x - static_cast<double>(l) * duration};
  };
  int prevLoop = loopOf(prev).first;
  auto [loop, loopTime] = loopOf(e);
  // Only forward moves play the ends of crossed loops; going back jumps straight to the new
  // position.
  if (e > prev && loop > prevLoop) {
    // A frame far longer than a loop: show only the last loops it crossed.
    if (loop - prevLoop > 64) prevLoop = loop - 64;
    // Each crossed loop is shown at its end before its step callback. A jump from loop 0 to 200
    // shows loops 136 to 199 here, then loop 200 below.
    for (int l = prevLoop; l < loop; ++l) {
      Apply(l, duration, fire);
      if (interrupted()) return;
      if (fire && onStepComplete) onStepComplete();
      if (interrupted()) return;
    }
  }
  Apply(loop, loopTime, fire);
  if (interrupted()) return;
  if (fire && onUpdate) onUpdate();
  if (interrupted()) return;
  const bool done = loops >= 0 && e >= full;
  if (done && !completeFired_) {
    // Set before the callbacks, so that they see IsComplete as true and a CompleteNow from inside
    // them does nothing. The last loop's step callback fires here because the loop above stops
    // short of it.
    completeFired_ = true;
    if (fire && onStepComplete) onStepComplete();
    if (interrupted()) return;
    if (fire && onComplete) onComplete();
  } else if (!done) {
    // Moving back from the end arms completion again, as when a sequence restarts its children.
    completeFired_ = false;
  }
}

void TweenCore::Advance(double dt) {
  if (!started) {
    // The first step loads the delay; the negative value marks that this has not happened yet.
    if (delayLeft < 0) delayLeft = delay;
    if (delayLeft > 0) {
      delayLeft -= dt;
      if (delayLeft > 0) return;
      // Time beyond the delay goes to the tween: 0.010 left and a step of 0.016 start it at 0.006.
      dt = -delayLeft;
      delayLeft = 0;
    }
    Goto(dt, true, true);
    return;
  }
  Goto(elapsed + dt, true, true);
}

void TweenCore::CompleteNow() {
  if (killed || completeFired_) return;
  // An endless tween has no finite end to jump to, so it is made to end with its current loop:
  // after 2 full loops, loops becomes 3.
  if (loops < 0) loops = CompletedLoops() + 1;
  delayLeft = 0;
  Goto(FullDuration(), true, true);
}

// ---- Shakes ----

namespace {

float Random(std::mt19937& r, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(r);
}

}  // namespace

template <class T>
void ShakeTween<T>::Startup() {
  start_ = getter_();
  // At least two segments, so there is at least one point between the two zero ends. A vibrato of
  // 10 over 0.5 s gives 5 segments and 6 points.
  const int n = std::max(2, static_cast<int>(std::lround(settings_.vibrato * duration)));
  points_.assign(static_cast<size_t>(n) + 1, T{});
  float angle = Random(random_, 0, 360);
  for (int i = 1; i < n; ++i) {
    // Swings to roughly the opposite side: after 30 degrees with randomness 90, the next angle
    // lies between -240 and -60.
    if (i > 1) angle = angle - 180 + Random(random_, -settings_.randomness, settings_.randomness);
    float strength = settings_.strength;
    // With n = 5 the factor falls from 1 at the first point to 0.4 at the fourth.
    if (settings_.fadeOut) strength *= 1.0f - static_cast<float>(i - 1) / static_cast<float>(n);
    float rad = angle * kDegToRad;
    T offset{};
    if constexpr (std::is_same_v<T, Vec2>)
      offset = Vec2{std::cos(rad), std::sin(rad)} * strength;
    else
      offset = std::cos(rad) * strength;
    points_[static_cast<size_t>(i)] = offset;
  }
}

template <class T>
void ShakeTween<T>::Apply(int loop, double loopTime, bool) {
  // The eased share becomes a position along the points: 0.5 over 5 segments is 2.5, halfway
  // between points 2 and 3.
  float s = EasedShare(loop, loopTime) * static_cast<float>(points_.size() - 1);
  // Custom or overshooting curves can give a share outside 0..1; a negative float must not be
  // converted to size_t, and the index must stay within the points.
  size_t i = std::min(static_cast<size_t>(std::max(s, 0.0f)), points_.size() - 1);
  if (i + 1 >= points_.size()) {
    setter_(start_);  // exactly where it was, snapping or not
    return;
  }
  float f = s - static_cast<float>(i);
  T v = start_ + points_[i] + (points_[i + 1] - points_[i]) * f;
  if (settings_.snapping) {
    if constexpr (std::is_same_v<T, Vec2>)
      v = {std::round(v.x), std::round(v.y)};
    else
      v = std::round(v);
  }
  setter_(v);
}

// The member bodies live in this source file, so other files can link only against the types
// instantiated here.
template class ShakeTween<Vec2>;
template class ShakeTween<float>;

// ---- Sequences ----

void SequenceCore::Insert(double at, std::shared_ptr<TweenCore> tween) {
  // From here the sequence drives the tween; Step skips it and drops it from the tweener's own
  // list.
  tween->inSequence = true;
  tween->playing = true;
  // The child's delay is folded into its start and then cleared so it does not count twice: at 2
  // with delay 0.5 it starts at 2.5.
  at = std::max(0.0, at) + std::max(0.0f, tween->delay);
  tween->delay = 0;
  tween->delayLeft = 0;
  if (tween->loops < 0) {
    log::Warning("A tween that loops forever plays once inside a sequence.");
    // An endless child would make the sequence's length infinite.
    tween->loops = 1;
  }
  lastStart = at;
  // The length only grows, and is measured now: changing the child's loops later does not extend
  // the sequence.
  duration = static_cast<float>(std::max<double>(duration, at + tween->FullDuration()));
  items_.push_back({at, std::move(tween), nullptr});
}

void SequenceCore::InsertCallback(double at, std::function<void()> callback) {
  at = std::max(0.0, at);
  lastStart = at;
  duration = static_cast<float>(std::max<double>(duration, at));
  items_.push_back({at, nullptr, std::move(callback)});
}

void SequenceCore::ForEachChild(const std::function<void(TweenCore&)>& fn) {
  for (auto& item : items_)
    if (item.tween) {
      fn(*item.tween);
      item.tween->ForEachChild(fn);
    }
}

void SequenceCore::Startup() {
  // Stable, so items with the same start keep the order they were added in, which decides whose
  // value is written last.
  std::stable_sort(items_.begin(), items_.end(),
                   [](const Item& a, const Item& b) { return a.start < b.start; });
}

void SequenceCore::Apply(int loop, double loopTime, bool fire) {
  // Lets a pass notice, after a callback, that a newer Apply has replaced it.
  const uint64_t apply = ++applies_;
  // Odd yoyo loops mirror the time: 0.5 into a 2 s loop becomes 1.5, and the playhead travels
  // backward.
  double t = (loopType == LoopType::Yoyo && loop % 2 == 1) ? duration - loopTime : loopTime;
  if (loop != lastLoop_) {
    lastLoop_ = loop;
    if (loopType == LoopType::Restart) {
      // Back to the start, latest first, so earlier tweens leave their start values showing.
      for (auto it = items_.rbegin(); it != items_.rend(); ++it)
        if (it->tween && it->tween->started) it->tween->Goto(0, true, false);
      // Below every start, so callbacks placed at 0 count as crossed again in the new loop.
      playhead_ = -1;
    }
  }
  const double from = playhead_;
  const bool forward = t >= from;
  // Stop at every start, end and callback in between so that each fires in time order.
  std::vector<double> stops;
  for (auto& item : items_) {
    // A callback adds its start twice; the duplicates are removed below. Moving from 0 to 1 over a
    // tween at 0.2 to 0.6 stops at 0.2, 0.6 and 1.
    double ends[2] = {item.start, item.start + (item.tween ? item.tween->FullDuration() : 0)};
    for (double x : ends)
      if (forward ? (x > from && x < t) : (x < from && x > t)) stops.push_back(x);
  }
  std::sort(stops.begin(), stops.end());
  stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
  if (!forward) std::reverse(stops.begin(), stops.end());
  stops.push_back(t);
  double last = from;
  for (double x : stops) {
    RenderAt(x, last, forward, fire);
    // A callback that completed or moved the sequence has shown it already.
    if (killed || applies_ != apply) return;
    last = x;
  }
  playhead_ = t;
}

void SequenceCore::RenderAt(double t, double from, bool forward, bool fire) {
  auto one = [&](Item& item) {
    if (item.callback) {
      // The range leaves out where the move began and includes where it ends, so a callback lying
      // exactly on a stop fires once and not again on the next leg.
      bool crossed =
          forward ? (from < item.start && item.start <= t) : (t <= item.start && item.start < from);
      if (crossed && fire) {
        auto cb = item.callback;  // the callback may change the sequence
        cb();
      }
    } else if (!item.tween->killed) {
      // Goto clamps the time, so children already passed rest at their end, and on the way back
      // those not yet reached return to their start.
      item.tween->Goto(t - item.start, t >= item.start, fire);
    }
  };
  // Indexes, not iterators: a callback may add to a sequence that has not started.
  const uint64_t apply = applies_;
  auto go = [&] { return !killed && applies_ == apply; };
  // Forward, later items write last and govern a shared value; backward the order is reversed, so
  // the earlier item has the last word.
  if (forward) {
    for (size_t i = 0; i < items_.size() && go(); ++i) one(items_[i]);
  } else {
    for (size_t i = items_.size(); i-- > 0 && go();) one(items_[i]);
  }
}

// ---- Tween handle ----

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude, float period) {
  return With([&](TweenCore* c) {
    c->ease = ease;
    c->overshoot = overshootOrAmplitude;
    c->period = period;
    // EasedShare prefers a custom curve, so a leftover one would hide the new choice.
    c->customEase = nullptr;
  });
}
Tween& Tween::SetEase(EaseFunction ease) {
  return With([&](TweenCore* c) { c->customEase = std::move(ease); });
}
Tween& Tween::SetDelay(float seconds) {
  return With([&](TweenCore* c) {
    // The delay is spent once the tween has started, so later changes are ignored.
    if (!c->started) c->delay = std::max(0.0f, seconds);
  });
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  return With([&](TweenCore* c) {
    // Any negative count means forever, and 0 is raised to 1.
    c->loops = loops < 0 ? -1 : std::max(loops, 1);
    c->loopType = type;
  });
}
Tween& Tween::SetUpdate(bool unscaledTime) {
  return With([&](TweenCore* c) { c->unscaledTime = unscaledTime; });
}
Tween& Tween::SetRelative(bool relative) {
  return With([&](TweenCore* c) {
    if (!c->started) c->relative = relative;
  });
}
Tween& Tween::SetTarget(const Object& target) {
  return With([&](TweenCore* c) {
    // A weak pointer alone cannot tell "never had a target" from "target destroyed"; this flag
    // does.
    c->hasTarget = true;
    c->target = target.Life().Token();
  });
}
Tween& Tween::SetTarget(const Component& target) {
  return With([&](TweenCore* c) {
    c->hasTarget = true;
    c->target = target.Life().Token();
  });
}
Tween& Tween::OnStart(std::function<void()> fn) {
  return With([&](TweenCore* c) { c->onStart = std::move(fn); });
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  return With([&](TweenCore* c) { c->onUpdate = std::move(fn); });
}
Tween& Tween::OnStepComplete(std::function<void()> fn) {
  return With([&](TweenCore* c) { c->onStepComplete = std::move(fn); });
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  return With([&](TweenCore* c) { c->onComplete = std::move(fn); });
}
Tween& Tween::OnKill(std::function<void()> fn) {
  return With([&](TweenCore* c) { c->onKill = std::move(fn); });
}

void Tween::Pause() {
  if (auto c = core_.lock()) c->playing = false;
}
void Tween::Play() {
  if (auto c = core_.lock()) c->playing = true;
}
void Tween::TogglePause() {
  if (auto c = core_.lock()) c->playing = !c->playing;
}
void Tween::Complete() {
  auto c = core_.lock();
  if (!c) return;
  if (c->inSequence) {
    log::Warning("A tween inside a sequence completes with its sequence.");
    return;
  }
  c->CompleteNow();
}
void Tween::Kill(bool complete) {
  auto c = core_.lock();
  if (!c || c->killed) return;
  // Completion must come first, since Goto ignores a killed tween. A sequence child is only
  // marked, and the sequence then passes over it.
  if (complete && !c->inSequence) c->CompleteNow();
  c->killed = true;
}
bool Tween::IsActive() const {
  auto c = core_.lock();
  // A paused or delayed tween still counts as active; IsPlaying also asks that it is not paused.
  return c && !c->killed && !c->IsComplete() && !c->TargetGone();
}
bool Tween::IsPlaying() const {
  auto c = core_.lock();
  return c && c->playing && !c->killed && !c->IsComplete() && !c->TargetGone();
}
bool Tween::IsComplete() const {
  auto c = core_.lock();
  return c && c->IsComplete();
}
float Tween::Duration(bool includeLoops) const {
  auto c = core_.lock();
  if (!c) return 0;
  return includeLoops ? static_cast<float>(c->FullDuration()) : c->duration;
}
float Tween::Elapsed(bool includeLoops) const {
  auto c = core_.lock();
  if (!c) return 0;
  // fmod by a zero duration would give NaN.
  if (includeLoops || c->duration <= 0) return static_cast<float>(c->elapsed);
  return static_cast<float>(std::fmod(c->elapsed, static_cast<double>(c->duration)));
}
int Tween::CompletedLoops() const {
  auto c = core_.lock();
  return c ? c->CompletedLoops() : 0;
}

// ---- Sequence handle ----

SequenceCore* Sequence::Seq() const {
  auto c = core_.lock();
  // The pointer owns nothing and the lock ends on return, so use it at once and do not store it.
  return c ? dynamic_cast<SequenceCore*>(c.get()) : nullptr;
}

bool Sequence::Adopt(const Tween& tween, std::shared_ptr<TweenCore>& out) const {
  SequenceCore* seq = Seq();
  // Filled in even when the tween is refused; callers must go by the return value.
  out = tween.core();
  if (!seq || !out) return false;
  if (seq->started) {
    log::Warning("A sequence that has started takes no more tweens.");
    return false;
  }
  // A child needs untouched state, as its time will come from the sequence. An unstarted sequence
  // passes this test too, so sequences can be nested.
  if (out->inSequence || out->started || out->killed || out.get() == seq) {
    log::Warning("Only a new tween that is in no sequence can be added to a sequence.");
    return false;
  }
  return true;
}

Sequence& Sequence::Append(const Tween& tween) {
  std::shared_ptr<TweenCore> t;
  // The tween's own delay leaves a gap: with the end at 2, a delay of 0.5 and a length of 1, it
  // starts at 2.5 and the end moves to 3.5.
  if (Adopt(tween, t)) Seq()->Insert(Seq()->end(), std::move(t));
  return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
  std::shared_ptr<TweenCore> t;
  if (Adopt(tween, t)) Seq()->Insert(Seq()->lastStart, std::move(t));
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
  std::shared_ptr<TweenCore> t;
  if (Adopt(tween, t)) Seq()->Insert(atSeconds, std::move(t));
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (SequenceCore* s = Seq(); s && !s->started) {
    // Taken before the length grows, so a Join after an interval starts together with the
    // interval.
    s->lastStart = s->end();
    s->duration += std::max(0.0f, seconds);
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  // Once the sequence has started the callback is dropped without a warning.
  if (SequenceCore* s = Seq(); s && !s->started) s->InsertCallback(s->end(), std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  if (SequenceCore* s = Seq(); s && !s->started) s->InsertCallback(atSeconds, std::move(fn));
  return *this;
}

// ---- Tweener ----

Tweener& Tweener::Of(World& world) {
  return ServiceOf<Tweener>(world, FramePhase::Tweens);
}

Tween Tweener::Add(std::shared_ptr<TweenCore> core) {
  Tween handle(core);
  tweens_.push_back(std::move(core));
  return handle;
}

Sequence Tweener::NewSequence() {
  auto core = std::make_shared<SequenceCore>();
  // SequenceCore::Apply works from loopTime directly and does not read the ease.
  core->ease = Ease::Linear;
  Sequence handle(core);
  tweens_.push_back(std::move(core));
  return handle;
}

void Tweener::Step() {
  const Time& time = world_.time();
  // Tweens made during this pass wait for the next frame.
  for (size_t i = 0, n = tweens_.size(); i < n; ++i) {
    // The copy keeps the tween alive, and stays valid if a callback adds tweens and the vector
    // reallocates.
    std::shared_ptr<TweenCore> t = tweens_[i];
    if (t->killed || t->inSequence || t->IsComplete() || !t->playing) continue;
    if (t->TargetGone()) {
      t->killed = t->silentKill = true;
      continue;
    }
    t->Advance(t->unscaledTime ? time.unscaledDeltaTime : time.deltaTime);
  }
  // Removal is lazy so that callbacks may kill, complete or adopt any tween during the pass.
  std::vector<std::shared_ptr<TweenCore>> removed;
  std::erase_if(tweens_, [&](const std::shared_ptr<TweenCore>& t) {
    // Adopted tweens leave without onKill, because their sequence holds them now.
    if (t->inSequence) return true;
    if (t->TargetGone()) t->killed = t->silentKill = true;
    if (!t->killed && !t->IsComplete()) return false;
    removed.push_back(t);
    return true;
  });
  // Called after the erase has finished, since onKill may add tweens to the very list being
  // filtered.
  for (auto& t : removed)
    if (!t->silentKill && t->onKill) t->onKill();
}

int Tweener::Kill(const Lifetime& target, bool complete) {
  auto token = target.Token();
  int count = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    std::shared_ptr<TweenCore> t = tweens_[i];
    if (t->killed || t->inSequence || t->IsComplete()) continue;
    if (t->SameTarget(token)) {
      if (complete) t->CompleteNow();
      // Only marks the tween; the next Step removes it and calls onKill.
      t->killed = true;
      ++count;
      continue;
    }
    // Reaches matching tweens inside sequences that have another target or none. These are stopped
    // where they are, even when complete is true.
    t->ForEachChild([&](TweenCore& child) {
      if (!child.killed && child.SameTarget(token)) {
        child.killed = true;
        ++count;
      }
    });
  }
  return count;
}

int Tweener::Complete(const Lifetime& target) {
  auto token = target.Token();
  int count = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    std::shared_ptr<TweenCore> t = tweens_[i];
    // Children are not searched here: a tween inside a sequence completes only with its sequence.
    if (t->killed || t->inSequence || t->IsComplete() || !t->SameTarget(token)) continue;
    t->CompleteNow();
    ++count;
  }
  return count;
}

int Tweener::KillAll(bool complete) {
  int count = 0;
  for (size_t i = 0; i < tweens_.size(); ++i) {
    std::shared_ptr<TweenCore> t = tweens_[i];
    // Finished and adopted tweens may still be listed until the next Step, so they are left out of
    // the count.
    if (t->killed || t->inSequence || t->IsComplete()) continue;
    if (complete) t->CompleteNow();
    t->killed = true;
    ++count;
  }
  return count;
}

int Tweener::ActiveCount() const {
  int count = 0;
  for (auto& t : tweens_)
    if (!t->killed && !t->inSequence && !t->IsComplete() && !t->TargetGone()) ++count;
  return count;
}

Sequence NewSequence(World& world) {
  return Tweener::Of(world).NewSequence();
}

int Kill(const Object& target, bool complete) {
  return Tweener::Of(target.world()).Kill(target.Life(), complete);
}
int Kill(const Component& target, bool complete) {
  return Tweener::Of(target.world()).Kill(target.Life(), complete);
}
int Complete(const Object& target) {
  return Tweener::Of(target.world()).Complete(target.Life());
}
int Complete(const Component& target) {
  return Tweener::Of(target.world()).Complete(target.Life());
}

}  // namespace kivo::anim
