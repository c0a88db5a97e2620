#pragma once
// The animator: plays a controller's state machine on its object, stepped once per frame by
// the world's animator driver (FramePhase::Animators, after tweens).
//
//   { "type": "Animator", "controller": "Hero" }     // assets/anim/Hero.json
//   animator->SetTrigger("Jump");  animator->Play("DeathAnim");
//
// Each frame the current state's time moves on by the frame time x speed x the state's speed;
// animation events passed on the way call their operations; then, unless a cross-fade is
// running, the first transition that may fire does ("any" ones first): its conditions hold and,
// with an exit time, the state reached it this frame (looping states: each loop passes it when
// it is below 1) or has passed it (states that play once). Triggers a firing transition reads
// are used up; others stay set until used or reset. Curves set the object's local transform,
// and the current sprite frame and the other curve values are offered for drawing.
//
// A disabled animator or one on an inactive object does not move; when it is enabled again it
// starts over from the default state with default parameters, unless keepStateOnDisable.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/runtime/event.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo::anim {

struct AnimatorStateInfo {
  std::string name;  // empty when nothing plays
  float length = 0;
  float normalizedTime = 0;  // grows past 1: the whole part counts the loops played
  bool loop = false;
  float speed = 1;
  bool IsName(std::string_view state) const { return name == state; }
};

class Animator : public Component {
  KIVO_COMPONENT(Animator)
 public:
  AnimatorControllerRef controller;
  float speed = 1;
  bool unscaledTime = false;
  bool keepStateOnDisable = false;
  // Fires with the new sprite name when the shown frame changes.
  Event<std::string> onSpriteFrame;

  template <class V>
  void Fields(V& v) {
    v.Field("controller", controller);
    v.Field("speed", speed);
    v.Field("unscaledTime", unscaledTime);
    v.Field("keepStateOnDisable", keepStateOnDisable);
    v.Field("onSpriteFrame", onSpriteFrame);
    v.Op("SetTrigger", &Animator::SetTrigger);
    v.Op("ResetTrigger", &Animator::ResetTrigger);
    v.Op("Play", &Animator::PlayFromStart);
  }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  std::string DidLoadLayout() override;

  // From code: a controller already read, or assets/anim/<name>.json (false and a logged
  // error when it does not load). Either starts over from the default state.
  void SetController(std::shared_ptr<const AnimatorController> c);
  bool LoadController(const std::string& name);
  const AnimatorController* Controller() const { return controller.controller.get(); }

  // Parameters. An unknown name or a parameter of another type logs a warning and does nothing.
  void SetBool(const std::string& name, bool value);
  bool GetBool(const std::string& name) const;
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  void SetInteger(const std::string& name, int value);
  int GetInteger(const std::string& name) const;
  void SetFloat(const std::string& name, float value);
  float GetFloat(const std::string& name) const;

  // Starts state at normalizedTime (0..1) at once, cutting any cross-fade; an unknown state
  // logs a warning and changes nothing.
  void Play(const std::string& state, float normalizedTime = 0);
  void PlayFromStart(const std::string& state) { Play(state, 0); }

  AnimatorStateInfo GetCurrentState() const;
  bool IsInTransition() const { return blending_; }
  // The sprite the current state shows now ("" before any).
  const std::string& CurrentSpriteFrame() const { return sprite_; }
  // A curve's value now (transform ones included); nothing when no playing state has it.
  std::optional<float> CurveValue(std::string_view property) const;
  const std::vector<std::pair<std::string, float>>& CurveValues() const { return curveValues_; }

  // Moves the animator on by dt seconds of frame time; the world's driver calls it.
  void Tick(float dt);

 private:
  struct Playing {
    int state = -1;
    double time = 0;    // seconds into the state, loops included
    bool fresh = true;  // events at the starting time still due
  };
  int ParamIndex(const std::string& name, AnimatorParameterType type, const char* what) const;
  double Get(const std::string& name, AnimatorParameterType type, const char* what) const;
  void Set(const std::string& name, AnimatorParameterType type, const char* what, double value);
  void ResetValues();
  void Restart();
  void Enter(int state, float normalizedTime);
  bool Advance(Playing& p, double dt);  // false when an event changed the state or controller
  bool ExitReached(const AnimatorTransition& t, double before, double after, bool fresh) const;
  bool ConditionsHold(const AnimatorTransition& t) const;
  void CheckTransitions(double before, double after, bool fresh);
  void ShowOutputs();
  float ClipTime(const Playing& p) const;

  std::vector<double> values_;  // one per parameter
  Playing current_, next_;
  bool blending_ = false;
  double blendTime_ = 0, blendDuration_ = 0;
  uint64_t generation_ = 0;
  bool wasDisabled_ = false;
  bool registered_ = false;
  std::string sprite_;
  std::vector<std::pair<std::string, float>> curveValues_;
};

// Steps every animator of a world in FramePhase::Animators.
class AnimatorDriver {
 public:
  static AnimatorDriver& Of(World& world);
  explicit AnimatorDriver(World& world) : world_(world) {}
  void Add(Animator& a) { animators_.emplace_back(&a); }
  void Step();

 private:
  World& world_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace kivo::anim
