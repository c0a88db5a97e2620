/*
 * Plays a controller's states on an object: curves move it, frames name its sprite and events call
 * operations on its components. AnimatorDriver ticks the active animators each frame; Tick
 * advances the current state and fires its events, then carries on a blend or looks for a
 * transition, and ends in ShowOutputs. Time is stored in seconds, but events and exits are
 * compared in multiples of the state's length, where 1.5 is halfway through the second loop.
 * Entering a state or starting a blend raises generation_, by which Advance notices that an event
 * moved the animator elsewhere.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/world_service.h"
#include "engine/runtime/log.h"
#include "engine/runtime/object.h"

namespace kivo::anim {

KIVO_REGISTER_COMPONENT(Animator)

namespace {

const char* TypeText(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

// Each property replaces one axis and keeps the other. A name not listed here changes nothing on
// the object, but its value can still be read through CurveValue.
void ApplyProperty(Object& o, const std::string& property, float v) {
  if (property == "position.x")
    o.SetLocalPosition({v, o.localPosition().y});
  else if (property == "position.y")
    o.SetLocalPosition({o.localPosition().x, v});
  else if (property == "rotation")
    o.SetLocalRotation(v);
  else if (property == "scale.x")
    o.SetLocalScale({v, o.localScale().y});
  else if (property == "scale.y")
    o.SetLocalScale({o.localScale().x, v});
}

}  // namespace

// ---- Lifecycle ----

void Animator::Awake() {
  if (!registered_) {
    registered_ = true;
    AnimatorDriver::Of(world()).Add(*this);
  }
}

void Animator::OnEnable() {
  // Restarts on the first activation, and after a disable unless keepStateOnDisable is set;
  // otherwise the state goes on from where it stood.
  if (current_.state < 0 || (wasDisabled_ && !keepStateOnDisable)) Restart();
  wasDisabled_ = false;
}

void Animator::OnDisable() {
  wasDisabled_ = true;
}

std::string Animator::DidLoadLayout() {
  if (!controller.controller) return "an Animator needs a controller (assets/anim/<name>.json)";
  return {};
}

void Animator::SetController(std::shared_ptr<const AnimatorController> c) {
  controller.controller = std::move(c);
  controller.name = controller.controller ? controller.controller->name : std::string();
  current_ = {};
  Restart();
}

bool Animator::LoadController(const std::string& name) {
  std::string error;
  auto c = anim::LoadController(world(), name, error);
  if (!c) {
    log::Error("Animator on \"" + object().Path() + "\": " + error);
    return false;
  }
  SetController(std::move(c));
  // SetController has just stored the controller's own name; the name it was asked for by replaces
  // it.
  controller.name = name;
  return true;
}

void Animator::Restart() {
  const AnimatorController* c = Controller();
  blending_ = false;
  if (!c) {
    current_ = {};
    return;
  }
  // Parameters go back to their defaults before the state is entered, so a trigger still waiting
  // from before does not survive a restart.
  ResetValues();
  Enter(c->defaultState, 0);
}

void Animator::Enter(int state, float normalizedTime) {
  const AnimatorState& s = Controller()->states[static_cast<size_t>(state)];
  // NORMALIZEDTIME becomes seconds: 0.25 of a 2 s state starts at 0.5. The true marks the state as
  // fresh, which lets an event lying exactly at the entry point fire on the first advance.
  current_ = {state, static_cast<double>(normalizedTime) * s.length, true};
  blending_ = false;
  ++generation_;
  ShowOutputs();
}

// ---- Parameters ----

int Animator::ParamIndex(const std::string& name, AnimatorParameterType type,
                         const char* what) const {
  // A missing controller, an unknown name and a wrong type each log a warning and give -1, which
  // Get turns into 0 and Set into no change.
  const AnimatorController* c = Controller();
  if (!c) {
    log::Warning("Animator on \"" + object().Path() + "\" has no controller; " + what + "(\"" +
                 name + "\") does nothing.");
    return -1;
  }
  int i = c->FindParameter(name);
  if (i < 0) {
    log::Warning("Animator on \"" + object().Path() + "\": no parameter \"" + name + "\" in " +
                 c->name + ".");
    return -1;
  }
  const AnimatorParameter& p = c->parameters[static_cast<size_t>(i)];
  if (p.type != type) {
    log::Warning("Animator on \"" + object().Path() + "\": \"" + name + "\" is a " +
                 TypeText(p.type) + " parameter, not a " + TypeText(type) + ".");
    return -1;
  }
  return i;
}

void Animator::ResetValues() {
  values_.clear();
  if (const AnimatorController* c = Controller())
    for (auto& p : c->parameters) values_.push_back(p.defaultValue);
}

double Animator::Get(const std::string& name, AnimatorParameterType type, const char* what) const {
  int i = ParamIndex(name, type, what);
  if (i < 0) return 0;
  // A controller from a layout gets its values when the object first becomes active.
  if (values_.size() != Controller()->parameters.size())
    return Controller()->parameters[static_cast<size_t>(i)].defaultValue;
  return values_[static_cast<size_t>(i)];
}

void Animator::Set(const std::string& name, AnimatorParameterType type, const char* what,
                   double value) {
  int i = ParamIndex(name, type, what);
  if (i < 0) return;
  // A list of the wrong size is filled with the defaults first, so that the index below is valid
  // and the other parameters have values.
  if (values_.size() != Controller()->parameters.size()) ResetValues();
  values_[static_cast<size_t>(i)] = value;
}

void Animator::SetBool(const std::string& name, bool value) {
  Set(name, AnimatorParameterType::Bool, "SetBool", value ? 1 : 0);
}
bool Animator::GetBool(const std::string& name) const {
  return Get(name, AnimatorParameterType::Bool, "GetBool") != 0;
}
void Animator::SetTrigger(const std::string& name) {
  Set(name, AnimatorParameterType::Trigger, "SetTrigger", 1);
}
void Animator::ResetTrigger(const std::string& name) {
  Set(name, AnimatorParameterType::Trigger, "ResetTrigger", 0);
}
void Animator::SetInteger(const std::string& name, int value) {
  Set(name, AnimatorParameterType::Int, "SetInteger", value);
}
int Animator::GetInteger(const std::string& name) const {
  return static_cast<int>(Get(name, AnimatorParameterType::Int, "GetInteger"));
}
void Animator::SetFloat(const std::string& name, float value) {
  Set(name, AnimatorParameterType::Float, "SetFloat", value);
}
float Animator::GetFloat(const std::string& name) const {
  return static_cast<float>(Get(name, AnimatorParameterType::Float, "GetFloat"));
}

// ---- Playing ----

void Animator::Play(const std::string& state, float normalizedTime) {
  const AnimatorController* c = Controller();
  int i = c ? c->FindState(state) : -1;
  if (i < 0) {
    log::Warning("Animator on \"" + object().Path() + "\": no state \"" + state + "\"" +
                 (c ? " in " + c->name : std::string(" (no controller)")) + ".");
    return;
  }
  // Unlike Restart, Play keeps the parameters as they are and fills them only when the list does
  // not fit the controller.
  if (values_.size() != c->parameters.size()) ResetValues();
  Enter(i, std::clamp(normalizedTime, 0.0f, 1.0f));
}

AnimatorStateInfo Animator::GetCurrentState() const {
  const AnimatorController* c = Controller();
  if (!c || current_.state < 0) return {};
  const AnimatorState& s = c->states[static_cast<size_t>(current_.state)];
  // The normalized time is not wrapped or capped: 3 s into a 2 s state reads 1.5, looping or not.
  return {s.name, s.length, static_cast<float>(current_.time / s.length), s.loop, s.speed};
}

std::optional<float> Animator::CurveValue(std::string_view property) const {
  for (auto& [name, v] : curveValues_)
    if (name == property) return v;
  return std::nullopt;
}

float Animator::ClipTime(const Playing& p) const {
  const AnimatorState& s = Controller()->states[static_cast<size_t>(p.state)];
  // At 5 s, a looping 2 s clip shows second 1, while one that does not loop stays on its end at 2.
  double t = s.loop ? std::fmod(p.time, static_cast<double>(s.length))
                    : std::min(p.time, static_cast<double>(s.length));
  return static_cast<float>(t);
}

void Animator::Tick(float dt) {
  // Held for the frame: an event may swap the controller.
  std::shared_ptr<const AnimatorController> c = controller.controller;
  if (!c || current_.state < 0) return;
  const double d = static_cast<double>(dt) * speed;
  const double length = c->states[static_cast<size_t>(current_.state)].length;
  const double before = current_.time / length;
  // Read before Advance clears it, because CheckTransitions needs to know whether this was the
  // state's first step.
  const bool fresh = current_.fresh;
  // False means that an event removed this animator or changed its state, so no member may be
  // touched after it.
  if (!Advance(current_, d)) return;
  if (blending_) {
    // Both states run on during a blend and fire their events. Transitions are not looked at until
    // it is over, so a trigger set meanwhile stays set.
    if (!Advance(next_, d)) return;
    // A negative speed can take the states backwards but not the blend, which then stands still.
    blendTime_ += std::max(0.0, d);
    if (blendTime_ >= blendDuration_) {
      // The next state has been advancing all along, so it takes over at its present time without
      // a jump.
      current_ = next_;
      blending_ = false;
    }
  } else {
    CheckTransitions(before, current_.time / length, fresh);
  }
  ShowOutputs();
}

bool Animator::Advance(Playing& p, double dt) {
  const AnimatorState& s = Controller()->states[static_cast<size_t>(p.state)];
  const double n0 = p.time / s.length;
  p.time = std::max(0.0, p.time + dt * s.speed);
  const double n1 = p.time / s.length;
  const bool fresh = p.fresh;
  p.fresh = false;
  // Time that stood still or ran backwards fires nothing, except that a fresh state may still fire
  // an event at its entry point.
  if (s.events.empty() || (n1 <= n0 && !fresh)) return true;

  // The start of the step is left out and its end included, so an event exactly on the border of
  // two frames fires once. A fresh state includes its start, as no earlier step covered it.
  auto passes = [&](double x) { return (fresh ? n0 <= x : n0 < x) && x <= n1; };
  std::vector<std::pair<double, size_t>> due;
  for (size_t i = 0; i < s.events.size(); ++i) {
    const double t = s.events[i].normalizedTime;
    if (!s.loop) {
      if (passes(t)) due.emplace_back(t, i);
      continue;
    }
    // Every loop passes the event once; a huge frame fires it at most for the last 100 loops.
    double first = std::max(0.0, std::floor(n0 - t)), last = std::floor(n1 - t);
    first = std::max(first, last - 100);
    // For an event at 0.25 and a step from 0.9 to 2.3, k runs from 0 to 2: 0.25 is already past,
    // while 1.25 and 2.25 are due.
    for (double k = first; k <= last; ++k)
      if (passes(k + t)) due.emplace_back(k + t, i);
  }
  // Events fire in order of time even when a step spans several loops; those at the same time keep
  // their order in the state.
  std::stable_sort(due.begin(), due.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  const auto life = Life().Token();
  // Taken before the first event runs, since an operation may call Play or swap the controller,
  // and the events left over belong to the old state.
  const uint64_t generation = generation_;
  for (auto& [at, i] : due) {
    const AnimationEvent& e = s.events[i];
    Component* target = object().GetComponentByName(e.component);
    const ComponentType* type = ComponentRegistry::Get().Find(e.component);
    const OpInfo* op = type ? type->ops.Find(e.op) : nullptr;
    if (!target || !op) {
      log::Warning("Animation event \"" + e.op + "\" of state \"" + s.name + "\": no " +
                   e.component + " on \"" + object().Path() + "\".");
      continue;
    }
    std::string error;
    if (!op->invoke(*target, e.arg, error))
      log::Warning("Animation event \"" + e.op + "\" of state \"" + s.name + "\": " + error);
    // The operation may have destroyed this animator's component or changed its state.
    if (life.expired() || generation_ != generation) return false;
  }
  return true;
}

bool Animator::ExitReached(const AnimatorTransition& t, double before, double after,
                           bool fresh) const {
  const AnimatorState& s = Controller()->states[static_cast<size_t>(current_.state)];
  const double e = t.exitTime;
  // Without a loop the exit stays reached once passed, so a condition that comes true later can
  // still use the transition.
  if (!s.loop) return after >= e;
  auto passes = [&](double x) { return (fresh ? before <= x : before < x) && x <= after; };
  // An exit time of 1 or more counts from the start of the state and is passed once: 2.5 means the
  // middle of the third loop.
  if (e >= 1) return passes(e);
  // Below 1 the exit comes round in each loop, and k is the latest loop that reached it. With an
  // exit at 0.75 and a step from 1.6 to 1.8, k is 1 and 1.75 lies in the step. A negative k means
  // that the first loop has not got there yet.
  double k = std::floor(after - e);
  return k >= 0 && passes(k + e);
}

// All conditions must hold, and a transition without any passes at once. Bools and triggers are
// stored as 0 or 1, so If and IfNot test for zero.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const double v = values_[static_cast<size_t>(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If:
        ok = v != 0;
        break;
      case ConditionMode::IfNot:
        ok = v == 0;
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
      case ConditionMode::Equals:
        ok = v == c.threshold;
        break;
      case ConditionMode::NotEqual:
        ok = v != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::CheckTransitions(double before, double after, bool fresh) {
  const AnimatorController* c = Controller();
  // The first transition that fits is taken and ends the search, so their order in the controller
  // is their priority.
  for (const AnimatorTransition& t : c->transitions) {
    // A negative from stands for any state; the next line keeps such a transition from entering
    // the state already playing unless it allows that.
    if (t.from >= 0 && t.from != current_.state) continue;
    if (t.from < 0 && !t.canTransitionToSelf && t.to == current_.state) continue;
    if (t.hasExitTime && !ExitReached(t, before, after, fresh)) continue;
    if (!ConditionsHold(t)) continue;
    // Triggers are used up only here, when the transition is really taken. One that is set while
    // another condition fails waits for a later tick.
    for (const AnimatorCondition& cond : t.conditions)
      if (c->parameters[static_cast<size_t>(cond.parameter)].type == AnimatorParameterType::Trigger)
        values_[static_cast<size_t>(cond.parameter)] = 0;
    if (t.duration <= 0) {
      Enter(t.to, t.offset);
    } else {
      const AnimatorState& to = c->states[static_cast<size_t>(t.to)];
      // The old state stays in current_ until the blend ends, so GetCurrentState goes on reporting
      // it. The new one starts at its offset and is fresh, like a state set by Enter.
      next_ = {t.to, static_cast<double>(t.offset) * to.length, true};
      blending_ = true;
      blendTime_ = 0;
      blendDuration_ = t.duration;
      ++generation_;
    }
    return;
  }
}

void Animator::ShowOutputs() {
  const AnimatorController* c = Controller();
  if (!c || current_.state < 0) return;
  const AnimatorState& a = c->states[static_cast<size_t>(current_.state)];
  const AnimatorState* b = blending_ ? &c->states[static_cast<size_t>(next_.state)] : nullptr;
  // The share of the next state, from 0 to 1. Blends start only with a duration above zero, so the
  // division has a valid divisor.
  const float w = b ? static_cast<float>(std::clamp(blendTime_ / blendDuration_, 0.0, 1.0)) : 0;
  const float clipA = ClipTime(current_);
  const float clipB = b ? ClipTime(next_) : 0;

  curveValues_.clear();
  for (auto& curve : a.curves) curveValues_.emplace_back(curve.property, curve.Evaluate(clipA));
  if (b) {
    for (auto& curve : b->curves) {
      float v = curve.Evaluate(clipB);
      // A property that both states drive is mixed: 10 and 20 at a share of 0.25 give 12.5. One
      // driven by a single state keeps that state's full value throughout the blend.
      auto it = std::find_if(curveValues_.begin(), curveValues_.end(),
                             [&](auto& e) { return e.first == curve.property; });
      if (it == curveValues_.end())
        curveValues_.emplace_back(curve.property, v);
      else
        it->second += (v - it->second) * w;
    }
  }
  for (auto& [property, v] : curveValues_) ApplyProperty(object(), property, v);

  // The state that weighs more shows its sprite.
  const std::string* frame = nullptr;
  // From half the blend on, the next state's sprite is preferred. A state without frames leaves
  // the choice to the other one, and if neither has any, the last sprite stays.
  if (b && w >= 0.5f && !b->frames.empty())
    frame = &b->FrameAt(clipB);
  else if (!a.frames.empty())
    frame = &a.FrameAt(clipA);
  else if (b && !b->frames.empty())
    frame = &b->FrameAt(clipB);
  // Listeners hear of a sprite only when it differs from the last one announced, not on each tick.
  if (frame && *frame != sprite_) {
    sprite_ = *frame;
    onSpriteFrame.Invoke(sprite_);
  }
}

// ---- Driver ----

AnimatorDriver& AnimatorDriver::Of(World& world) {
  return ServiceOf<AnimatorDriver>(world, FramePhase::Animators);
}

void AnimatorDriver::Step() {
  const Time& time = world_.time();
  // Animators made during the pass start moving next frame.
  for (size_t i = 0, n = animators_.size(); i < n; ++i) {
    Animator* a = animators_[i].Get();
    if (!a || !a->IsActiveAndEnabled() || a->object().IsDestroying()) continue;
    a->Tick(a->unscaledTime ? time.unscaledDeltaTime : time.deltaTime);
  }
  // Dead references are dropped only after the pass, since removing them inside it would shift the
  // entries still to be visited.
  std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

}  // namespace kivo::anim
