#pragma once
// Animator controllers: state machines kept as data in assets/anim/<Name>.json.
//
//   { "parameters": [ {"name": "WallSlide", "type": "bool"}, {"name": "Jump", "type": "trigger"},
//                     {"name": "Speed", "type": "float", "default": 1}, {"name": "Lives", "type":
//                     "int"} ],
//     "defaultState": "Idle",
//     "states": [
//       { "name": "Idle", "length": 0.5, "loop": true, "speed": 1,
//         "frames": [ {"time": 0, "sprite": "hero_idle_0"}, {"time": 0.25, "sprite": "hero_idle_1"}
//         ], "curves": [ {"property": "position.y", "keys": [[0, 0], [0.25, 0.1], [0.5, 0]]} ],
//         "events": [ {"normalizedTime": 0.5, "component": "HeroSound", "op": "PlaySFX", "arg":
//         "step"} ] } ],
//     "transitions": [
//       { "from": "Idle", "to": "Jump", "conditions": [ {"parameter": "Jump", "mode": "if"} ] },
//       { "from": "Jump", "to": "Idle", "hasExitTime": true, "exitTime": 1, "duration": 0.1 },
//       { "from": "any", "to": "Dead", "conditions": [ {"parameter": "Lives", "mode": "less",
//       "threshold": 1} ],
//         "canTransitionToSelf": false } ] }
//
// Times of frames and curve keys are seconds into the clip; exit times and event times are
// normalized (1 is the clip's end); a transition's duration is seconds of cross-fade (0: a cut)
// and its offset the normalized time at which the next state starts. Condition modes: "if",
// "ifNot" (bools and triggers), "greater", "less", "equals", "notEqual" (numbers). Curve
// properties "position.x", "position.y", "rotation", "scale.x" and "scale.y" drive the object's
// local transform; any other property ("alpha") is offered to whoever draws the object.
// Every key is checked: an unknown key, state or parameter, a wrong type, or an event naming an
// unknown component type or operation refuses the file.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/enum_names.h"
#include "engine/runtime/ops.h"

namespace kivo {
class LayoutBuild;
class World;
}  // namespace kivo

namespace kivo::anim {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  double defaultValue = 0;  // bools and triggers: 0 or 1
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  int parameter = 0;  // index into parameters
  ConditionMode mode = ConditionMode::If;
  double threshold = 0;
};

struct SpriteKey {
  float time = 0;
  std::string sprite;
};

struct CurveKey {
  float time = 0;
  float value = 0;
};

struct AnimatorCurve {
  std::string property;
  std::vector<CurveKey> keys;  // by time
  // Linear between keys, held before the first and after the last.
  float Evaluate(float time) const;
};

struct AnimationEvent {
  float normalizedTime = 0;
  std::string component;  // registered type name of a component on the animated object
  std::string op;         // one of its operations
  OpValue arg;
};

struct AnimatorState {
  std::string name;
  float length = 1;  // seconds
  bool loop = false;
  float speed = 1;
  std::vector<SpriteKey> frames;  // by time
  std::vector<AnimatorCurve> curves;
  std::vector<AnimationEvent> events;
  // The sprite shown at a time into the clip; empty when the state shows none.
  const std::string& FrameAt(float clipTime) const;
};

struct AnimatorTransition {
  int from = -1;  // -1: from any state
  int to = 0;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  float duration = 0;
  float offset = 0;
  bool canTransitionToSelf = true;  // "any" transitions only
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;  // "any" ones first, then in file order
  int defaultState = 0;

  int FindState(std::string_view state) const;
  int FindParameter(std::string_view parameter) const;

  // Reads and checks a controller; label names it in errors ("anim/Hero.json").
  static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& doc,
                                                         const std::string& label,
                                                         std::string& error);
};

// A controller named in a layout by its file name without extension ("Hero" for
// assets/anim/Hero.json). A missing or broken file refuses the layout.
struct AnimatorControllerRef {
  std::string name;
  std::shared_ptr<const AnimatorController> controller;

  static bool FromLayout(const nlohmann::json& j, AnimatorControllerRef& out, LayoutBuild& build,
                         std::string& error);
  template <class V>
  void Fields(V& v) {
    v.Field("name", name);
  }
};

// Loads assets/anim/<name>.json through the world's layout cache; null with the error.
std::shared_ptr<const AnimatorController> LoadController(World& world, const std::string& name,
                                                         std::string& error);

KIVO_ENUM_NAMES(AnimatorParameterType, Float, Int, Bool, Trigger)
KIVO_ENUM_NAMES(ConditionMode, If, IfNot, Greater, Less, Equals, NotEqual)

}  // namespace kivo::anim
