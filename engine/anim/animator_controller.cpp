/*
 * Turns a controller document into a read-only state machine, and answers the lookups made on it
 * later: curve values, sprite frames, and names to indices. LoadController checks the name, gets
 * the document from the world and hands it to Parse, which reads parameters, then states, then
 * transitions. That order matters, since transitions store indices that are looked up in the first
 * two lists. Every parser wraps its JSON object in a Reader, and the first failure writes one
 * message to the shared error string and ends the whole load with null.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "engine/runtime/layout.h"
#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo::anim {

using nlohmann::json;

// Expects the keys sorted by time, as ParseState leaves them. With keys [0, 0] and [0.25, 0.1], a
// time of 0.125 gives 0 + 0.1 * 0.125 / 0.25 = 0.05.
float AnimatorCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const CurveKey& b = keys[i];
    // The first key later than time closes the segment. Earlier rounds have ruled out the keys
    // before it, so time lies at or after keys[i - 1]. Of two keys at the same time the later one
    // counts from that time on, which makes a step: with [1, 5] and [1, 9] the curve heads for 5
    // and is 9 at time 1.
    if (time < b.time) {
      const CurveKey& a = keys[i - 1];
      float span = b.time - a.time;
      return span > 0 ? a.value + (b.value - a.value) * (time - a.time) / span : b.value;
    }
  }
  return keys.back().value;
}

// The result is a reference into this state, or to a static empty string, so it must not be kept
// beyond the state's life.
const std::string& AnimatorState::FrameAt(float clipTime) const {
  static const std::string kNone;
  if (frames.empty()) return kNone;
  // Starting from the first frame means a time before its key still shows a sprite.
  const std::string* shown = &frames.front().sprite;
  for (auto& f : frames) {
    // A key takes effect exactly at its time: with keys at 0 and 0.25, 0.24 shows the first and
    // 0.25 the second. Stopping here relies on the sorted order.
    if (f.time > clipTime) break;
    shown = &f.sprite;
  }
  return *shown;
}

// Returns the index that transitions and defaultState store, or -1. It compares whole names, case
// included, and the first match wins.
int AnimatorController::FindState(std::string_view state) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == state) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view parameter) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == parameter) return static_cast<int>(i);
  return -1;
}

namespace {

// Reads one JSON object strictly: every key must be one the reader asks for.
class Reader {
 public:
  // Keeps references to the JSON value and to the caller's error string, so both must outlive the
  // reader. where is copied and starts every message.
  Reader(const json& j, std::string where, std::string& error)
      : j_(j), where_(std::move(where)), error_(error) {}

  // Call this before the other readers. On a value that is not an object, Get finds nothing, so
  // optional keys would silently keep their defaults.
  bool Object(std::initializer_list<const char*> known) {
    if (!j_.is_object()) return Fail("expected an object");
    for (auto& [key, value] : j_.items()) {
      (void)value;
      // key is a std::string, so == compares the characters and not the pointers.
      if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == k; }))
        return Fail("unknown key \"" + key + "\"");
    }
    return true;
  }
  bool Has(const char* key) const { return j_.contains(key); }
  const json* Get(const char* key) const {
    auto it = j_.find(key);
    return it == j_.end() ? nullptr : &*it;
  }
  bool Text(const char* key, std::string& out, bool required) {
    const json* v = Get(key);
    // A missing optional key counts as success and leaves out untouched, so the caller's default
    // stands. A missing required key goes on to Fail, whose false becomes the result.
    if (!v) return !required || Fail("\"" + std::string(key) + "\" is missing");
    if (!v->is_string()) return Fail("\"" + std::string(key) + "\" must be a text");
    out = v->get<std::string>();
    return true;
  }
  bool Number(const char* key, float& out, bool required = false) {
    const json* v = Get(key);
    if (!v) return !required || Fail("\"" + std::string(key) + "\" is missing");
    // Whole numbers pass as well: 1 is read as 1.0.
    if (!v->is_number()) return Fail("\"" + std::string(key) + "\" must be a number");
    out = v->get<float>();
    return true;
  }
  bool Flag(const char* key, bool& out) {
    const json* v = Get(key);
    if (!v) return true;
    if (!v->is_boolean()) return Fail("\"" + std::string(key) + "\" must be true or false");
    out = v->get<bool>();
    return true;
  }
  // A missing list is a success with out set to null, so callers test the pointer before looping.
  bool List(const char* key, const json*& out) {
    out = Get(key);
    if (out && !out->is_array()) return Fail("\"" + std::string(key) + "\" must be a list");
    return true;
  }
  // Returns false in every case, so a bool parser can record the message and leave in one
  // statement.
  bool Fail(const std::string& message) {
    error_ = where_ + ": " + message;
    return false;
  }
  const std::string& where() const { return where_; }

 private:
  const json& j_;
  std::string where_;
  std::string& error_;
};

bool ParseParameter(const json& j, const std::string& where, AnimatorParameter& p,
                    std::string& error) {
  Reader r(j, where, error);
  std::string type;
  if (!r.Object({"name", "type", "default"}) || !r.Text("name", p.name, true) ||
      !r.Text("type", type, true))
    return false;
  if (type == "float")
    p.type = AnimatorParameterType::Float;
  else if (type == "int")
    p.type = AnimatorParameterType::Int;
  else if (type == "bool")
    p.type = AnimatorParameterType::Bool;
  else if (type == "trigger")
    p.type = AnimatorParameterType::Trigger;
  else
    return r.Fail("type \"" + type + "\" is not float, int, bool or trigger");
  // The type has to be known by now, because it decides which JSON kind the default may have.
  // Without a default, defaultValue stays 0.
  if (const json* d = r.Get("default")) {
    bool flagType =
        p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger;
    if (flagType ? !d->is_boolean() : !d->is_number())
      return r.Fail(flagType ? "\"default\" must be true or false"
                             : "\"default\" must be a number");
    // The test is on how the number is written: 2 passes for an int, while 2.0 is stored as a
    // floating-point value and is refused.
    if (p.type == AnimatorParameterType::Int && !d->is_number_integer())
      return r.Fail("\"default\" of an int must be a whole number");
    // Flags share the double with the numbers: true becomes 1 and false 0.
    p.defaultValue = flagType ? (d->get<bool>() ? 1 : 0) : d->get<double>();
  }
  return true;
}

// Checks component, operation and argument against the registry while loading, so component types
// must be registered before a controller that names them is parsed.
bool ParseEvent(const json& j, const std::string& where, AnimationEvent& e, std::string& error) {
  Reader r(j, where, error);
  if (!r.Object({"normalizedTime", "component", "op", "arg"}) ||
      !r.Number("normalizedTime", e.normalizedTime, true) ||
      !r.Text("component", e.component, true) || !r.Text("op", e.op, true))
    return false;
  if (e.normalizedTime < 0 || e.normalizedTime > 1)
    return r.Fail("\"normalizedTime\" must be between 0 and 1");
  const ComponentType* type = ComponentRegistry::Get().Find(e.component);
  if (!type) return r.Fail("unknown component type \"" + e.component + "\"");
  const OpInfo* op = type->ops.Find(e.op);
  if (!op) return r.Fail("\"" + e.component + "\" has no operation \"" + e.op + "\"");
  const json* arg = r.Get("arg");
  // An explicit null counts as no argument. It passes for operations that take none and is refused
  // for the others.
  if (!arg || arg->is_null()) {
    if (op->arg != OpArgKind::None) return r.Fail("operation \"" + e.op + "\" needs an argument");
    return true;
  }
  switch (op->arg) {
    case OpArgKind::None:
      return r.Fail("operation \"" + e.op + "\" takes no argument");
    case OpArgKind::Bool:
      if (!arg->is_boolean()) return r.Fail("\"arg\" must be true or false");
      e.arg.value = arg->get<bool>();
      return true;
    case OpArgKind::Number:
      if (!arg->is_number()) return r.Fail("\"arg\" must be a number");
      e.arg.value = arg->get<double>();
      return true;
    case OpArgKind::Text:
      if (!arg->is_string()) return r.Fail("\"arg\" must be a text");
      e.arg.value = arg->get<std::string>();
      return true;
    case OpArgKind::Object:
    case OpArgKind::Component:
      // Object and component arguments leave the switch for the shared refusal below.
      break;
  }
  return r.Fail("operation \"" + e.op + "\" takes an object, which an event cannot pass");
}

// Appends to s and may stop halfway, so s is of use only when this returns true.
bool ParseState(const json& j, const std::string& where, AnimatorState& s, std::string& error) {
  Reader r(j, where, error);
  const json *frames = nullptr, *curves = nullptr, *events = nullptr;
  if (!r.Object({"name", "length", "loop", "speed", "frames", "curves", "events"}) ||
      !r.Text("name", s.name, true) || !r.Number("length", s.length, true) ||
      !r.Flag("loop", s.loop) || !r.Number("speed", s.speed) || !r.List("frames", frames) ||
      !r.List("curves", curves) || !r.List("events", events))
    return false;
  // Written as a negated test so that a NaN would be refused along with zero and negative lengths.
  if (!(s.length > 0)) return r.Fail("\"length\" must be above 0 seconds");
  if (frames) {
    for (size_t i = 0; i < frames->size(); ++i) {
      Reader f((*frames)[i], where + ", frame " + std::to_string(i + 1), error);
      SpriteKey key;
      if (!f.Object({"time", "sprite"}) || !f.Number("time", key.time, true) ||
          !f.Text("sprite", key.sprite, true))
        return false;
      s.frames.push_back(std::move(key));
    }
    // FrameAt stops at the first later key, so it needs this order. The stable sort keeps frames
    // with equal times in file order, and the last of them is the one shown.
    std::stable_sort(s.frames.begin(), s.frames.end(),
                     [](const SpriteKey& a, const SpriteKey& b) { return a.time < b.time; });
  }
  if (curves) {
    for (size_t i = 0; i < curves->size(); ++i) {
      std::string cwhere = where + ", curve " + std::to_string(i + 1);
      Reader c((*curves)[i], cwhere, error);
      AnimatorCurve curve;
      const json* keys = nullptr;
      if (!c.Object({"property", "keys"}) || !c.Text("property", curve.property, true) ||
          !c.List("keys", keys))
        return false;
      // Both a missing and an empty list are refused, so a parsed curve has at least one key.
      if (!keys || keys->empty()) return c.Fail("\"keys\" must list [time, value] pairs");
      for (auto& k : *keys) {
        // The array and size tests come first, because k[0] and k[1] may be read only once both
        // are known to exist.
        if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number())
          return c.Fail("each key must be [time, value]");
        curve.keys.push_back({k[0].get<float>(), k[1].get<float>()});
      }
      // Evaluate interpolates between neighbours and needs them in time order. Keys with equal
      // times keep their file order, which decides the value before and after a step.
      std::stable_sort(curve.keys.begin(), curve.keys.end(),
                       [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
      s.curves.push_back(std::move(curve));
    }
  }
  if (events) {
    for (size_t i = 0; i < events->size(); ++i) {
      AnimationEvent e;
      if (!ParseEvent((*events)[i], where + ", event " + std::to_string(i + 1), e, error))
        return false;
      s.events.push_back(std::move(e));
    }
    // Events at the same normalized time stay in file order.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) {
                       return a.normalizedTime < b.normalizedTime;
                     });
  }
  return true;
}

// Looks the name up in c, so all parameters must already be there. The index it stores stays valid
// as long as the parameter list is not reordered.
bool ParseCondition(const json& j, const std::string& where, const AnimatorController& c,
                    AnimatorCondition& out, std::string& error) {
  Reader r(j, where, error);
  std::string parameter, mode;
  float threshold = 0;
  if (!r.Object({"parameter", "mode", "threshold"}) || !r.Text("parameter", parameter, true) ||
      !r.Text("mode", mode, true) || !r.Number("threshold", threshold))
    return false;
  out.parameter = c.FindParameter(parameter);
  if (out.parameter < 0) return r.Fail("unknown parameter \"" + parameter + "\"");
  out.threshold = threshold;
  // Safe to index only after the check for -1 above, since the cast would turn -1 into a huge
  // number.
  auto type = c.parameters[static_cast<size_t>(out.parameter)].type;
  bool flag = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
  if (mode == "if")
    out.mode = ConditionMode::If;
  else if (mode == "ifNot")
    out.mode = ConditionMode::IfNot;
  else if (mode == "greater")
    out.mode = ConditionMode::Greater;
  else if (mode == "less")
    out.mode = ConditionMode::Less;
  else if (mode == "equals")
    out.mode = ConditionMode::Equals;
  else if (mode == "notEqual")
    out.mode = ConditionMode::NotEqual;
  else
    return r.Fail("mode \"" + mode + "\" is not if, ifNot, greater, less, equals or notEqual");
  bool flagMode = out.mode == ConditionMode::If || out.mode == ConditionMode::IfNot;
  // Flags go with if and ifNot, numbers with the other four modes. "greater" on a trigger is
  // refused, and so is "if" on a float.
  if (flag != flagMode)
    return r.Fail("mode \"" + mode + "\" does not fit the " +
                  (flag ? "bool or trigger" : "number") + " parameter \"" + parameter + "\"");
  // Has is needed because the value alone cannot tell a written 0 from a missing one. A number
  // condition without a threshold compares with 0.
  if (flagMode && r.Has("threshold")) return r.Fail("\"threshold\" is for number conditions");
  return true;
}

bool ParseTransition(const json& j, const std::string& where, const AnimatorController& c,
                     AnimatorTransition& t, std::string& error) {
  Reader r(j, where, error);
  std::string from, to;
  const json* conditions = nullptr;
  if (!r.Object({"from", "to", "conditions", "hasExitTime", "exitTime", "duration", "offset",
                 "canTransitionToSelf"}) ||
      !r.Text("from", from, true) || !r.Text("to", to, true) || !r.List("conditions", conditions) ||
      !r.Flag("hasExitTime", t.hasExitTime) || !r.Number("exitTime", t.exitTime) ||
      !r.Number("duration", t.duration) || !r.Number("offset", t.offset) ||
      !r.Flag("canTransitionToSelf", t.canTransitionToSelf))
    return false;
  // -1 means both "any" and "not found" here, so the next line looks at the text again to tell
  // them apart.
  t.from = from == "any" ? -1 : c.FindState(from);
  if (from != "any" && t.from < 0) return r.Fail("unknown state \"" + from + "\"");
  t.to = c.FindState(to);
  if (t.to < 0) return r.Fail("unknown state \"" + to + "\"");
  // There is no upper limit here, so an exit time above 1 is accepted, unlike an offset.
  if (t.exitTime < 0) return r.Fail("\"exitTime\" must not be negative");
  if (t.duration < 0) return r.Fail("\"duration\" must not be negative");
  if (t.offset < 0 || t.offset > 1) return r.Fail("\"offset\" must be between 0 and 1");
  if (conditions) {
    for (size_t i = 0; i < conditions->size(); ++i) {
      AnimatorCondition cond;
      if (!ParseCondition((*conditions)[i], where + ", condition " + std::to_string(i + 1), c, cond,
                          error))
        return false;
      t.conditions.push_back(cond);
    }
  }
  // Neither an exit time nor a condition would fire on every frame.
  if (!t.hasExitTime && t.conditions.empty())
    return r.Fail("a transition needs conditions or an exit time");
  return true;
}

}  // namespace

// Returns a complete controller or null with error set; a partly filled one is dropped on return.
// Everything is copied out of doc, so the controller does not depend on it afterwards.
std::shared_ptr<const AnimatorController> AnimatorController::Parse(const json& doc,
                                                                    const std::string& label,
                                                                    std::string& error) {
  auto c = std::make_shared<AnimatorController>();
  c->name = label;
  Reader r(doc, label, error);
  const json *parameters = nullptr, *states = nullptr, *transitions = nullptr;
  std::string defaultState;
  if (!r.Object({"parameters", "defaultState", "states", "transitions"}) ||
      !r.List("parameters", parameters) || !r.List("states", states) ||
      !r.List("transitions", transitions) || !r.Text("defaultState", defaultState, false))
    return nullptr;
  if (parameters) {
    for (size_t i = 0; i < parameters->size(); ++i) {
      AnimatorParameter p;
      // Positions in messages count from 1. A bad length in the second state reads:
      // anim/Hero.json: state 2: "length" must be above 0 seconds.
      if (!ParseParameter((*parameters)[i], label + ": parameter " + std::to_string(i + 1), p,
                          error))
        return nullptr;
      // Tested before the push, so a parameter cannot match itself. A second one of the same name
      // could not be reached, as FindParameter stops at the first.
      if (c->FindParameter(p.name) >= 0) {
        r.Fail("parameter \"" + p.name + "\" is declared twice");
        return nullptr;
      }
      c->parameters.push_back(std::move(p));
    }
  }
  // Guarantees that the default index 0 refers to a real state.
  if (!states || states->empty()) {
    r.Fail("a controller needs at least one state");
    return nullptr;
  }
  for (size_t i = 0; i < states->size(); ++i) {
    AnimatorState s;
    if (!ParseState((*states)[i], label + ": state " + std::to_string(i + 1), s, error))
      return nullptr;
    if (c->FindState(s.name) >= 0) {
      r.Fail("state \"" + s.name + "\" is declared twice");
      return nullptr;
    }
    c->states.push_back(std::move(s));
  }
  // When the key is missing or its text empty, defaultState stays 0, the first state in the file.
  if (!defaultState.empty()) {
    c->defaultState = c->FindState(defaultState);
    if (c->defaultState < 0) {
      r.Fail("the default state \"" + defaultState + "\" is not a state");
      return nullptr;
    }
  }
  // Has to follow both loops above, since names are resolved against the finished lists. The
  // partition afterwards moves transitions only, so the state and parameter indices inside them
  // still hold.
  if (transitions) {
    for (size_t i = 0; i < transitions->size(); ++i) {
      AnimatorTransition t;
      if (!ParseTransition((*transitions)[i], label + ": transition " + std::to_string(i + 1), *c,
                           t, error))
        return nullptr;
      c->transitions.push_back(std::move(t));
    }
    // "any" transitions are looked at before those of the current state.
    std::stable_partition(c->transitions.begin(), c->transitions.end(),
                          [](const AnimatorTransition& t) { return t.from < 0; });
  }
  return c;
}

namespace {

// Slashes and backslashes are not in the allowed set, so a name cannot contain a folder. "Hero.v2"
// passes, while "a..b", "../Hero" and the empty name fail.
bool GoodName(const std::string& name) {
  if (name.empty() || name.find("..") != std::string::npos) return false;
  // Taking the character as unsigned char matters: std::isalnum has undefined behaviour for
  // negative values, which a plain char can hold for bytes above 127.
  return std::all_of(name.begin(), name.end(), [](unsigned char ch) {
    return std::isalnum(ch) || ch == '_' || ch == '-' || ch == ' ' || ch == '.';
  });
}

}  // namespace

std::shared_ptr<const AnimatorController> LoadController(World& world, const std::string& name,
                                                         std::string& error) {
  // Controller names come from layouts: they never leave assets/anim/.
  if (!GoodName(name)) {
    error = "bad controller name \"" + name + "\"";
    return nullptr;
  }
  std::string file = "anim/" + name + ".json";
  const json* doc = world.layouts().File(file, error);
  if (!doc) return nullptr;
  // The file path serves as the label, so it becomes the controller's name and the start of its
  // messages. Each call parses again and returns a separate controller.
  return AnimatorController::Parse(*doc, file, error);
}

bool AnimatorControllerRef::FromLayout(const json& j, AnimatorControllerRef& out,
                                       LayoutBuild& build, std::string& error) {
  if (!j.is_string()) {
    error = "expected a controller name (assets/anim/<name>.json)";
    return false;
  }
  // The name is stored before loading, so out keeps it even when the load fails and controller is
  // null.
  out.name = j.get<std::string>();
  out.controller = LoadController(build.world(), out.name, error);
  return out.controller != nullptr;
}

}  // namespace kivo::anim
