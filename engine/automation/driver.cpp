/*
 * Turns a text script into steps and plays them against a World, one frame at a time. ParseScript
 * checks each line's verb and argument count against a table, and RunStep relies on that check
 * when it indexes arguments directly. Tick, called once a frame, runs steps in order until one has
 * to wait, fails or is the last. A waiting step is entered again on the next Tick, measured from
 * the start times Tick took at its first run. A failure is recorded in status_ and failure_, and
 * no later step runs after it.
 */
#include "engine/automation/driver.h"

#include <charconv>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/runtime/registry.h"
#include "engine/store/local_store.h"

namespace kivo {

namespace {

// The parser reads these counts to split a line. With maxArgs -1, minArgs - 1 words are split off
// and what remains is one argument: tap-where (4, -1) takes three words, then the value with its
// spaces. A new verb needs a row here and a branch in RunStep.
struct VerbSpec {
  const char* verb;
  int minArgs;
  int maxArgs;  // -1: the rest of the line is the last argument
};

// The last argument of type/choose/expect-text/store-set/expect-log is the rest of the line.
constexpr VerbSpec kVerbs[] = {
    {"wait", 1, 1},
    {"frames", 1, 1},
    {"tap", 1, 1},
    {"touch", 2, 2},
    {"swipe", 4, 5},
    {"type", 2, -1},
    {"key", 1, 1},
    {"choose", 2, -1},
    {"expect-text", 2, -1},
    {"print-text", 1, 1},
    {"expect-visible", 1, 1},
    {"expect-hidden", 1, 1},
    {"expect-scene", 1, 1},
    {"load-scene", 1, 1},
    {"wait-until-scene", 1, 2},
    {"wait-until-visible", 1, 2},
    {"store-set", 2, -1},
    {"store-get", 1, 1},
    {"dump-store", 1, 1},
    {"screenshot", 1, 1},
    {"expect-log", 1, -1},
    {"web-view-press", 1, 1},
    {"web-view-snapshot", 1, 1},
    {"tap-where", 4, -1},
    {"wait-until-stored", 1, 2},
    {"wait-until-cleared", 1, 2},
};

// A dumped field read as a script writes it: texts as they stand, enums by name, other values
// as their JSON text ("true", "3").
std::string FieldText(const nlohmann::json& value) {
  // dump() would put a string in quotes, so a script's right would not match "right".
  return value.is_string() ? value.get<std::string>() : value.dump();
}

// The first shown object under ROOT, depth first in child order, whose component TYPE has
// FIELD equal to VALUE.
Object* FindWhere(Object& root, const std::string& type, const std::string& field,
                  const std::string& value) {
  // ROOT itself is not a candidate; the search starts with its children.
  for (auto& child : root.children()) {
    Object& o = *child;
    // A hidden object rules out its whole subtree, as the recursion below is skipped too.
    if (!o.activeInHierarchy()) continue;
    for (auto& c : o.components()) {
      if (c->TypeName() != type) continue;
      // Fields can be compared only for a registered component type that has a dump function;
      // others are passed over.
      const ComponentType* t = ComponentRegistry::Get().Find(c->TypeName());
      if (!t || !t->dump) continue;
      nlohmann::json fields = t->dump(*c);
      auto it = fields.find(field);
      if (it != fields.end() && FieldText(*it) == value) return &o;
    }
    // An object's own components are tried before its descendants, so a matching parent wins over
    // a matching child.
    if (Object* found = FindWhere(o, type, field, value)) return found;
  }
  return nullptr;
}

// The whole text must be a number: "3s", " 3", "+3" and an empty text are refused. After a refusal
// OUT may already hold the leading part (3 for "3s"), so callers must not use it.
bool ParseNumber(const std::string& s, double& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

}  // namespace

// Steps are appended to STEPS, and those before a bad line stay there when this returns false.
// Blank and comment lines are counted as well, so reported numbers match the script's own lines.
bool ParseScript(const std::string& source, std::vector<ScriptStep>& steps, std::string& error) {
  std::istringstream in(source);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // getline leaves the '\r' of a Windows line ending, which would otherwise become part of the
    // last argument.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    // "#" starts a comment only as the first character after the indent; further along it belongs
    // to an argument.
    if (start == std::string::npos || line[start] == '#') continue;
    std::string body = line.substr(start);
    ScriptStep step;
    step.line = number;
    step.text = body;
    size_t sp = body.find_first_of(" \t");
    step.verb = body.substr(0, sp);
    const VerbSpec* shape = nullptr;
    for (auto& v : kVerbs)
      if (step.verb == v.verb) shape = &v;
    if (!shape) {
      error = "line " + std::to_string(number) + ": unknown step \"" + step.verb + "\"";
      return false;
    }
    std::string rest = sp == std::string::npos ? "" : body.substr(sp);
    // Split into words; for rest-of-line verbs the final argument keeps its spaces.
    int fixed = shape->maxArgs < 0 ? shape->minArgs - 1 : shape->maxArgs;
    size_t pos = 0;
    auto skip = [&] {
      while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t')) ++pos;
    };
    // Takes the arguments that are single words. For type (2, -1) that is one word, the path; for
    // expect-log (1, -1) it is none, so the whole rest is the text. Running out of words early is
    // left to the minimum check below.
    for (int i = 0; i < fixed; ++i) {
      skip();
      if (pos >= rest.size()) break;
      // "a path with spaces" is one word.
      if (rest[pos] == '"') {
        // An empty pair of quotes gives an empty argument, which still counts towards the minimum.
        size_t close = rest.find('"', pos + 1);
        if (close == std::string::npos) {
          error = "line " + std::to_string(number) + ": a quote is not closed";
          return false;
        }
        step.args.push_back(rest.substr(pos + 1, close - pos - 1));
        pos = close + 1;
        continue;
      }
      // For the last word END is npos, and substr cuts the oversized length at the end of the
      // text.
      size_t end = rest.find_first_of(" \t", pos);
      step.args.push_back(rest.substr(pos, end - pos));
      pos = end == std::string::npos ? rest.size() : end;
    }
    skip();
    if (shape->maxArgs < 0) {
      // With nothing left no argument is added, so "type PATH" alone fails the minimum check. An
      // empty text has to be written as "".
      if (pos < rest.size()) {
        // A rest-of-line text in double quotes is one word, as everywhere else: the quotes
        // go and the spaces inside stay. Quotes inside the text are kept.
        std::string last = rest.substr(pos);
        // The size test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (last.size() >= 2 && last.front() == '"' && last.back() == '"')
          last = last.substr(1, last.size() - 2);
        step.args.push_back(std::move(last));
      }
    } else if (pos < rest.size()) {
      error = "line " + std::to_string(number) + ": too many arguments for \"" + step.verb + "\"";
      return false;
    }
    // RunStep reads a[0] up to a[3] without checking the size, so steps made by other means must
    // meet these minimums as well.
    if (static_cast<int>(step.args.size()) < shape->minArgs) {
      error = "line " + std::to_string(number) + ": \"" + step.verb + "\" needs " +
              std::to_string(shape->minArgs) + " argument(s)";
      return false;
    }
    steps.push_back(std::move(step));
  }
  return true;
}

// The world is held by reference and must outlive the driver. STORE is not owned and may be null;
// store steps then fail with a message.
Driver::Driver(World& world, LocalStore* store, DriverHooks hooks, std::vector<ScriptStep> steps)
    : world_(world), store_(store), hooks_(std::move(hooks)), steps_(std::move(steps)) {}

Driver::~Driver() = default;

// With frameSeconds at 0.1, frame 50 reads as 5 s whatever the real clock says. Otherwise the
// realTime hook is used, or the unscaled time when there is none.
double Driver::Now() const {
  if (hooks_.frameSeconds > 0)
    return static_cast<double>(world_.time().frameCount) * hooks_.frameSeconds;
  return hooks_.realTime ? hooks_.realTime() : world_.time().unscaledTime;
}

// Differs from Now() in never asking the realTime hook, so waits and swipes follow the world's
// clock.
double Driver::GameNow() const {
  if (hooks_.frameSeconds > 0)
    return static_cast<double>(world_.time().frameCount) * hooks_.frameSeconds;
  return world_.time().unscaledTime;
}

Object* Driver::Resolve(const std::string& path) const {
  return world_.Find(path);
}

// Only records the failure; the caller must still return. A second call within one step replaces
// the first message.
void Driver::Fail(const ScriptStep& s, const std::string& expected, const std::string& found) {
  status_ = Status::Failed;
  failure_ = "step failed at line " + std::to_string(s.line) + " \"" + s.text + "\": expected " +
             expected + ", found " + found;
}

Driver::Status Driver::Tick() {
  while (status_ == Status::Running) {
    // An empty script passes on its first Tick, and a script passes in the same Tick that finishes
    // its last step.
    if (next_ >= steps_.size()) {
      status_ = Status::Passed;
      break;
    }
    const ScriptStep& s = steps_[next_];
    bool first = !stepStarted_;
    // The start times are taken once per step and not on later entries, or a wait would restart
    // each frame and never end.
    if (first) {
      stepStarted_ = true;
      stepStart_ = Now();
      stepStartGame_ = GameNow();
      stepStartFrame_ = world_.time().frameCount;
    }
    // stepStarted_ stays true here, so the next Tick enters the same step with FIRST false.
    if (!RunStep(s, first)) break;  // waits for later frames
    // A failed step also returns true from RunStep, so the status has to be tested before moving
    // on.
    if (status_ != Status::Running) break;
    stepStarted_ = false;
    ++next_;
  }
  return status_;
}

// True means there is nothing more to wait for, whether the step succeeded or failed; false asks
// for another frame.
bool Driver::RunStep(const ScriptStep& s, bool first) {
  const auto& a = s.args;
  // A missing optional argument gives the fallback. An unreadable one also gives it, but after
  // Fail(), so steps with side effects test status_ before acting.
  auto number = [&](size_t i, double fallback) {
    double v = fallback;
    if (i < a.size() && !ParseNumber(a[i], v)) {
      Fail(s, "a number", "\"" + a[i] + "\"");
      return fallback;
    }
    return v;
  };
  auto object = [&](const std::string& path) -> Object* {
    Object* o = Resolve(path);
    if (!o) Fail(s, "an object at \"" + path + "\"", "none");
    return o;
  };
  const std::string& v = s.verb;

  if (v == "wait") {
    double secs = number(0, 0);
    // The tolerance absorbs rounding. With frames of 0.1 s, a wait of 0.1 begun at frame 7
    // measures just under 0.1 at frame 8, and would otherwise take one frame more.
    return GameNow() - stepStartGame_ >= secs - 1e-9;
  }
  if (v == "frames") {
    double n = number(0, 0);
    // The count is cut to a whole number: 2.9 waits two frames, and 0 is done at once.
    return world_.time().frameCount - stepStartFrame_ >= static_cast<int64_t>(n);
  }
  if (v == "tap") {
    Object* o = object(a[0]);
    if (!o) return true;
    if (!hooks_.tap || !hooks_.tap(*o)) Fail(s, "a pressable object", "it cannot be tapped");
    return true;
  }
  if (v == "touch") {
    Vec2 at{static_cast<float>(number(0, 0)), static_cast<float>(number(1, 0))};
    // A bad coordinate must stop the step before PointerDown, or the pointer would stay pressed.
    if (status_ != Status::Running) return true;
    // Down now, up after one frame: the touch begins in exactly one frame.
    if (first) {
      world_.input().PointerDown(0, at);
      return false;
    }
    world_.input().PointerUp(0, at);
    return true;
  }
  if (v == "swipe") {
    Vec2 from{static_cast<float>(number(0, 0)), static_cast<float>(number(1, 0))};
    Vec2 to{static_cast<float>(number(2, 0)), static_cast<float>(number(3, 0))};
    double secs = number(4, 0.3);
    if (status_ != Status::Running) return true;
    auto& input = world_.input();
    if (first) {
      swipe_ = Swipe{from, to, secs};
      input.PointerDown(0, from);
      return false;
    }
    // A length of zero or less counts as complete, which avoids the division and lifts the pointer
    // on the next frame.
    double t = secs > 0 ? (GameNow() - stepStartGame_) / secs : 1;
    // Frames seldom land exactly on the end, so the pointer is moved to TO before it is lifted. A
    // 1 s swipe with 0.25 s frames moves to 25, 50 and 75 % of the way, then ends on the fourth
    // frame after the press.
    if (t >= 1) {
      input.PointerMove(0, to);
      input.PointerUp(0, to);
      swipe_.reset();
      return true;
    }
    input.PointerMove(0, from + (to - from) * static_cast<float>(t));
    return false;
  }
  if (v == "type") {
    Object* o = object(a[0]);
    if (!o) return true;
    std::string text = a.size() > 1 ? a[1] : "";
    if (!hooks_.type || !hooks_.type(*o, text)) Fail(s, "a text field", "it takes no text");
    return true;
  }
  if (v == "choose") {
    Object* o = object(a[0]);
    if (!o) return true;
    if (!hooks_.choose || !hooks_.choose(*o, a[1]))
      Fail(s, "a list with the option \"" + a[1] + "\"", "no such option");
    return true;
  }
  if (v == "key") {
    if (a[0] == "back")
      world_.input().KeyPressed(Key::Back);
    else if (a[0] == "enter")
      world_.input().KeyPressed(Key::Enter);
    else if (a[0] == "tab")
      world_.input().KeyPressed(Key::Tab);
    else
      Fail(s, "back, enter or tab", "\"" + a[0] + "\"");
    return true;
  }
  if (v == "expect-text") {
    Object* o = object(a[0]);
    if (!o) return true;
    // No value means the object has no text or no hook is set; an empty text is a value and can be
    // expected.
    auto text = hooks_.textOf ? hooks_.textOf(*o) : std::nullopt;
    std::string want = a.size() > 1 ? a[1] : "";
    if (!text)
      Fail(s, "text \"" + want + "\"", "an object without text");
    else if (*text != want)
      Fail(s, "text \"" + want + "\"", "\"" + *text + "\"");
    return true;
  }
  if (v == "print-text") {
    Object* o = object(a[0]);
    if (!o) return true;
    auto text = hooks_.textOf ? hooks_.textOf(*o) : std::nullopt;
    if (!text)
      Fail(s, "an object with text", "an object without text");
    else
      output_.push_back(a[0] + "=" + *text);
    return true;
  }
  if (v == "expect-visible" || v == "expect-hidden") {
    bool wantVisible = v == "expect-visible";
    // Resolve() is used without failing, because a missing object counts as hidden: expect-hidden
    // passes for it.
    Object* o = Resolve(a[0]);
    bool visible = o && (hooks_.isVisible ? hooks_.isVisible(*o) : o->activeInHierarchy());
    if (visible != wantVisible)
      Fail(s, wantVisible ? "\"" + a[0] + "\" visible" : "\"" + a[0] + "\" hidden",
           o ? (visible ? "visible" : "hidden") : "no such object");
    return true;
  }
  if (v == "expect-scene") {
    if (world_.activeSceneName() != a[0])
      Fail(s, "scene \"" + a[0] + "\"", "\"" + world_.activeSceneName() + "\"");
    return true;
  }
  if (v == "load-scene") {
    // As a screen's own button would: the long-lived objects stay, the scene is replaced.
    world_.LoadScene(a[0]);
    return true;
  }
  if (v == "wait-until-scene" || v == "wait-until-visible") {
    double bound = number(1, 10);
    bool ok;
    if (v == "wait-until-scene") {
      ok = world_.activeSceneName() == a[0];
    } else {
      Object* o = Resolve(a[0]);
      ok = o && (hooks_.isVisible ? hooks_.isVisible(*o) : o->activeInHierarchy());
    }
    // The condition is tested before the bound, so one that holds at this check passes even when
    // the time is already over.
    if (ok) return true;
    if (Now() - stepStart_ > bound) {
      if (v == "wait-until-scene")
        Fail(s, "scene \"" + a[0] + "\" within " + a.back() + " s",
             "\"" + world_.activeSceneName() + "\"");
      else
        Fail(s, "\"" + a[0] + "\" visible within " + std::to_string(bound) + " s",
             Resolve(a[0]) ? "hidden" : "no such object");
      return true;
    }
    return false;
  }
  if (v == "tap-where") {
    Object* root = object(a[0]);
    if (!root) return true;
    // Only the first match is tried; if it cannot be tapped the step fails without looking
    // further.
    Object* o = FindWhere(*root, a[1], a[2], a[3]);
    if (!o)
      Fail(s,
           "a shown object under \"" + a[0] + "\" whose " + a[1] + "." + a[2] + " is \"" + a[3] +
               "\"",
           "none");
    else if (!hooks_.tap || !hooks_.tap(*o))
      Fail(s, "a pressable object", "\"" + o->Path() + "\" cannot be tapped");
    return true;
  }
  if (v == "wait-until-stored" || v == "wait-until-cleared") {
    if (!store_) {
      Fail(s, "a local store", "none");
      return true;
    }
    double bound = number(1, 10);
    // A key holds a value when it is present and not the empty text.
    const bool held = store_->HasKey(a[0]) && store_->GetString(a[0], "\x01") != "";
    // One comparison serves both verbs: stored is done when HELD is true, cleared when it is
    // false. The "\x01" fallback above makes a key with an integer count as held, where an empty
    // fallback would look like no value.
    if (held == (v == "wait-until-stored")) return true;
    if (Now() - stepStart_ > bound) {
      Fail(s,
           "\"" + a[0] + "\" " + (v == "wait-until-stored" ? "holding a value" : "cleared") +
               " within " + std::to_string(bound) + " s",
           held ? "\"" + store_->GetString(a[0]) + "\"" : "nothing stored");
      return true;
    }
    return false;
  }
  if (v == "store-set" || v == "store-get" || v == "dump-store") {
    if (!store_) {
      Fail(s, "a local store", "none");
      return true;
    }
    if (v == "store-set") {
      std::string value = a.size() > 1 ? a[1] : "";
      // Whole numbers are stored as integers, so a script can set flags the app reads as such.
      double n;
      // "5" and "1e3" are stored as the integers 5 and 1000; "5.0" has a point and stays text.
      if (ParseNumber(value, n) && value.find('.') == std::string::npos && n == static_cast<int>(n))
        store_->SetInt(a[0], static_cast<int>(n));
      else
        store_->SetString(a[0], value);
      store_->SaveNow();
    } else if (v == "store-get") {
      std::string value = store_->GetString(a[0]);
      // An integer reads as an empty text, so a key that is present but gave none is read again as
      // a number.
      if (value.empty() && store_->HasKey(a[0])) value = std::to_string(store_->GetInt(a[0]));
      output_.push_back(a[0] + "=" + value);
    } else {
      nlohmann::json j = nlohmann::json::object();
      // A Get of another type than the stored one gives the fallback, which tells the type.
      constexpr int kNotInt = std::numeric_limits<int>::min();
      // Each key is tried as text, then as an integer; what answers to neither is written as a
      // float.
      for (auto& key : store_->Keys()) {
        std::string text = store_->GetString(key, "\x01");
        if (text != "\x01")
          j[key] = text;
        else if (int i = store_->GetInt(key, kNotInt); i != kNotInt)
          j[key] = i;
        else
          j[key] = store_->GetFloat(key);
      }
      std::ofstream out(a[0]);
      out << j.dump(2) << "\n";
      // Writing to a stream that failed to open does nothing and leaves it failed, so this one
      // test also covers a bad path.
      if (!out) Fail(s, "a writable file \"" + a[0] + "\"", "it could not be written");
    }
    return true;
  }
  if (v == "screenshot") {
    if (!hooks_.screenshot || !hooks_.screenshot(a[0]))
      Fail(s, "a screenshot in \"" + a[0] + "\"", "it could not be written");
    return true;
  }
  if (v == "web-view-press") {
    // An unset hook and one that returns false give the same failure, as for the other hook steps.
    if (!hooks_.webViewPress || !hooks_.webViewPress(a[0]))
      Fail(s, "an open web view to press \"" + a[0] + "\" in", "none");
    return true;
  }
  if (v == "web-view-snapshot") {
    if (!hooks_.webViewSnapshot || !hooks_.webViewSnapshot(a[0]))
      Fail(s, "an open web view to take \"" + a[0] + "\" of", "none");
    return true;
  }
  if (v == "expect-log") {
    // Looks once and does not wait, so a line logged in a later frame needs a wait step before
    // this one.
    if (!log_.Contains(a[0])) Fail(s, "a log line containing \"" + a[0] + "\"", "none");
    return true;
  }
  // Reached when a verb is in the table without a branch here, or when a step was not made by
  // ParseScript.
  Fail(s, "a known step", "\"" + v + "\"");
  return true;
}

}  // namespace kivo
