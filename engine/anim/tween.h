#pragma once
// Tweens: values that move from where they are to an end value over a duration, stepped once
// per frame by the world's tweener (FramePhase::Tweens), in the order they were made, so of two
// tweens on one value the later one governs.
//
//   anim::Move(card, {0, 300}, 0.5f).SetEase(anim::Ease::OutBack).OnComplete([&] { ... });
//   auto seq = anim::NewSequence(world);
//   seq.Append(anim::Scale(popUp, 1.1f, 0.25f)).Append(anim::Scale(popUp, 1.0f, 0.25f));
//
// A tween tied to a target (an object or a component) stops silently, without any callback,
// once its target is destroyed; the shortcuts in tween_shortcuts.h tie it for you. A handle
// does not keep its tween alive: once the tween is finished or killed every call on the handle
// does nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/anim/ease.h"
#include "engine/runtime/enum_names.h"
#include "engine/runtime/math.h"
#include "engine/runtime/ref.h"

namespace kivo {
class World;
class Object;
class Component;
}  // namespace kivo

namespace kivo::anim {

enum class LoopType { Restart, Yoyo };

class Tweener;

// The state of one tween; reached through a Tween handle.
class TweenCore {
 public:
  virtual ~TweenCore() = default;

  // Settings.
  float duration = 0;  // one loop, in seconds
  float delay = 0;
  int loops = 1;  // -1: forever
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  float overshoot = -1;  // the curve's usual
  float period = 0;
  EaseFunction customEase;
  bool unscaledTime = false;
  bool relative = false;
  bool hasTarget = false;
  std::weak_ptr<LifeToken> target;
  std::function<void()> onStart, onUpdate, onStepComplete, onComplete, onKill;

  // State.
  bool playing = true;
  bool killed = false;
  bool silentKill = false;  // killed because its target went: no callback at all
  bool started = false;
  bool inSequence = false;
  double delayLeft = -1;  // below 0 until the tween is first stepped
  double elapsed = 0;     // since the start, loops included, delay excluded

  double FullDuration() const;
  bool TargetGone() const { return hasTarget && target.expired(); }
  bool IsComplete() const { return completeFired_; }
  int CompletedLoops() const;
  bool SameTarget(const std::weak_ptr<LifeToken>& t) const {
    return hasTarget && !target.owner_before(t) && !t.owner_before(target);
  }

  // Moves to e seconds since the start. reached says whether the tween's start has been
  // reached (a sequence child ahead of the playhead has not); fire gates the callbacks.
  void Goto(double e, bool reached, bool fire);
  // A root tween's frame: delay first, then time.
  void Advance(double dt);
  void CompleteNow();
  // Tweens inside, for kill-by-target (sequences).
  virtual void ForEachChild(const std::function<void(TweenCore&)>&) {}

 protected:
  // Captures start values; runs once, when the tween first starts after its delay.
  virtual void Startup() {}
  // Shows the tween at loopTime (0..duration) of loop number loop.
  virtual void Apply(int loop, double loopTime, bool fire) = 0;
  // Linear progress of the loop, turned for yoyo loops, then eased.
  float EasedShare(int loop, double loopTime) const;
  float Share(int loop, double loopTime) const;

 private:
  bool rendered_ = false;
  bool completeFired_ = false;
  uint64_t moves_ = 0;
};

// A value of type T read through getter and written through setter.
template <class T>
class ValueTween : public TweenCore {
 public:
  ValueTween(std::function<T()> getter, std::function<void(T)> setter, T end)
      : getter_(std::move(getter)), setter_(std::move(setter)), endInput_(end) {}
  T startValue() const { return start_; }

 protected:
  void Startup() override {
    start_ = getter_();
    end_ = relative ? Add(start_, endInput_) : endInput_;
  }
  void Apply(int loop, double loopTime, bool) override {
    float s = EasedShare(loop, loopTime);
    setter_(Lerp(start_, end_, s));
  }

 private:
  static float Lerp(float a, float b, float s) { return a + (b - a) * s; }
  static Vec2 Lerp(Vec2 a, Vec2 b, float s) { return a + (b - a) * s; }
  static Color Lerp(const Color& a, const Color& b, float s) {
    return {Lerp(a.r, b.r, s), Lerp(a.g, b.g, s), Lerp(a.b, b.b, s), Lerp(a.a, b.a, s)};
  }
  static float Add(float a, float b) { return a + b; }
  static Vec2 Add(Vec2 a, Vec2 b) { return a + b; }
  static Color Add(const Color& a, const Color& b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
  }

  std::function<T()> getter_;
  std::function<void(T)> setter_;
  T endInput_;
  T start_{};
  T end_{};
};

// Shakes a value around where it was when the tween started and puts it back there at the end.
// Vec2 shakes in random directions; float (a rotation) swings to either side.
template <class T>
class ShakeTween : public TweenCore {
 public:
  struct Settings {
    float strength = 1;
    int vibrato = 10;       // swings per second
    float randomness = 90;  // degrees of change between two swings' directions
    bool snapping = false;  // whole units only
    bool fadeOut = true;    // swings shrink to nothing by the end
  };
  ShakeTween(std::function<T()> getter, std::function<void(T)> setter, Settings settings,
             std::mt19937& random)
      : getter_(std::move(getter)),
        setter_(std::move(setter)),
        settings_(settings),
        random_(random) {}

 protected:
  void Startup() override;
  void Apply(int loop, double loopTime, bool) override;

 private:
  std::function<T()> getter_;
  std::function<void(T)> setter_;
  Settings settings_;
  std::mt19937& random_;
  T start_{};
  std::vector<T> points_;  // offsets from the start; the first and the last are zero
};

// A timeline of tweens and callbacks. Its own time is linear (SetEase does not apply).
class SequenceCore : public TweenCore {
 public:
  struct Item {
    double start = 0;
    std::shared_ptr<TweenCore> tween;  // or
    std::function<void()> callback;
  };
  void Insert(double at, std::shared_ptr<TweenCore> tween);
  void InsertCallback(double at, std::function<void()> callback);
  double end() const { return duration; }
  double lastStart = 0;  // where Join puts the next item
  void ForEachChild(const std::function<void(TweenCore&)>& fn) override;

 protected:
  void Startup() override;
  void Apply(int loop, double loopTime, bool fire) override;

 private:
  void RenderAt(double t, double from, bool forward, bool fire);
  std::vector<Item> items_;
  double playhead_ = -1;  // below 0 before the first render of a loop
  int lastLoop_ = 0;
  uint64_t applies_ = 0;
};

// A handle to a tween. Setters return the handle for chaining; all are safe on a dead tween.
class Tween {
 public:
  Tween() = default;
  explicit Tween(std::weak_ptr<TweenCore> core) : core_(std::move(core)) {}

  // overshootOrAmplitude and period as in Evaluate (ease.h).
  Tween& SetEase(Ease ease, float overshootOrAmplitude = -1, float period = 0);
  Tween& SetEase(EaseFunction ease);
  Tween& SetDelay(float seconds);
  // loops -1 repeats forever.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // True: runs on real time, so it goes on while the time scale is 0.
  Tween& SetUpdate(bool unscaledTime);
  // The end value is added to the start value.
  Tween& SetRelative(bool relative = true);
  // Kill-by-target and the liveness check use this target.
  Tween& SetTarget(const Object& target);
  Tween& SetTarget(const Component& target);
  Tween& OnStart(std::function<void()> fn);
  Tween& OnUpdate(std::function<void()> fn);
  // After each loop, the last one included.
  Tween& OnStepComplete(std::function<void()> fn);
  Tween& OnComplete(std::function<void()> fn);
  // When the tween is removed after completing or being killed (not when its target went).
  Tween& OnKill(std::function<void()> fn);

  void Pause();
  void Play();
  void TogglePause();
  // Jumps to the end (of the current loop for endless tweens), firing the callbacks.
  void Complete();
  void Kill(bool complete = false);

  bool IsActive() const;  // not finished, killed or stopped with its target
  bool IsPlaying() const;
  bool IsComplete() const;
  float Duration(bool includeLoops = true) const;
  float Elapsed(bool includeLoops = true) const;
  int CompletedLoops() const;

  std::shared_ptr<TweenCore> core() const { return core_.lock(); }
  explicit operator bool() const { return IsActive(); }

 protected:
  template <class F>
  Tween& With(F&& f) {
    if (auto c = core_.lock()) f(c.get());
    return *this;
  }
  std::weak_ptr<TweenCore> core_;
};

class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::weak_ptr<TweenCore> core) : Tween(std::move(core)) {}

  // After everything in the sequence so far.
  Sequence& Append(const Tween& tween);
  // At the start of the item appended or inserted last.
  Sequence& Join(const Tween& tween);
  Sequence& Insert(float atSeconds, const Tween& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

 private:
  SequenceCore* Seq() const;
  bool Adopt(const Tween& tween, std::shared_ptr<TweenCore>& out) const;
};

// The tweens of one world, stepped in FramePhase::Tweens.
class Tweener {
 public:
  // The world's tweener, installed on first use.
  static Tweener& Of(World& world);
  explicit Tweener(World& world) : world_(world) {}
  Tweener(const Tweener&) = delete;
  Tweener& operator=(const Tweener&) = delete;

  void Step();
  Tween Add(std::shared_ptr<TweenCore> core);
  Sequence NewSequence();

  // Tweens whose target is target; returns how many were killed or completed.
  int Kill(const Lifetime& target, bool complete = false);
  int Complete(const Lifetime& target);
  int KillAll(bool complete = false);
  // Running or waiting tweens, sequences counted once.
  int ActiveCount() const;

  World& world() const { return world_; }
  std::mt19937& random() { return random_; }

 private:
  World& world_;
  std::vector<std::shared_ptr<TweenCore>> tweens_;
  std::mt19937 random_{0x5eed};  // fixed seed: shakes repeat run to run
};

// Installs the tweener's frame hook; the shortcuts call it themselves.
inline Tweener& Install(World& world) {
  return Tweener::Of(world);
}
Sequence NewSequence(World& world);

// Kill or complete every tween of a target; returns how many.
int Kill(const Object& target, bool complete = false);
int Kill(const Component& target, bool complete = false);
int Complete(const Object& target);
int Complete(const Component& target);

KIVO_ENUM_NAMES(LoopType, Restart, Yoyo)

}  // namespace kivo::anim
