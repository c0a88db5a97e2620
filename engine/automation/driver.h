#pragma once
// The automation driver: runs a script of steps, one a line, against the running app, one
// frame at a time. It works headless and in a window. A failed step stops the script with a
// line naming the step, what was expected and what was found.
//
//   wait SECONDS | frames N | tap PATH | touch X Y | swipe X1 Y1 X2 Y2 [SECONDS] | type PATH TEXT
//   key back|enter|tab | expect-text PATH TEXT | expect-visible PATH | expect-hidden PATH
//   expect-scene NAME | wait-until-scene NAME [SECONDS] | wait-until-visible PATH [SECONDS]
//   store-set KEY VALUE | store-get KEY | dump-store FILE | screenshot FILE | expect-log TEXT
//   tap-where PATH TYPE FIELD VALUE | wait-until-stored KEY [SECONDS]
//   wait-until-cleared KEY [SECONDS]
//
// tap-where taps the first shown object under PATH (depth first, in child order) whose
// component TYPE has FIELD equal to VALUE (texts and enum names as they stand, other values as
// their JSON text: true, 3); it lets a script press "the button marked right" without the
// engine knowing any game. wait-until-stored waits until KEY holds a value (present and not
// the empty text), wait-until-cleared until it holds none.
// PATH is an object path in the active scene or among the long-lived objects; touch and swipe
// points are canvas units (a touch presses for one frame, as a tap on the game does); "wait"
// and a swipe's length are seconds of the game clock, so a run with --fixed-dt takes the same
// frames however busy the machine is; the bounds of the wait-until steps, which wait for
// something real, are seconds of real time (10 by default), or of game frames when
// frameSeconds is set (frames keep real pace there, so a busy machine only lengthens them);
// "#" starts a comment.
// A word with spaces is written in double quotes: tap "Canvas/List/Item Label". The last
// text of type, expect-text, store-set and expect-log runs to the end of the line; written
// in double quotes it keeps leading and trailing spaces (type Canvas/Name "  Jane  "), and
// quotes inside it are typed as they stand.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/log.h"
#include "engine/runtime/world.h"

namespace kivo {

class LocalStore;

struct ScriptStep {
  int line = 0;
  std::string text;  // the line as written, for messages
  std::string verb;
  std::vector<std::string> args;
};

// Parses a script; false with the error (line number and reason) on a bad line.
bool ParseScript(const std::string& source, std::vector<ScriptStep>& steps, std::string& error);

// What the driver needs from the presentation layer; the app fills these in.
struct DriverHooks {
  std::function<bool(Object&)> tap;                       // press and release on the object
  std::function<bool(Object&, const std::string&)> type;  // focus, replace the text, end edit
  // Chooses the option whose text is TEXT in a drop-down list, as a player's pick would.
  std::function<bool(Object&, const std::string&)> choose;
  std::function<bool(Object&)> isVisible;
  std::function<std::optional<std::string>(Object&)> textOf;  // a label's or a field's text
  std::function<bool(const std::string&)> screenshot;
  // The open web view window: presses the element of that id; saves a PNG of the window.
  std::function<bool(const std::string&)> webViewPress;
  std::function<bool(const std::string&)> webViewSnapshot;
  std::function<double()>
      realTime;  // seconds of the real clock; the world's unscaled time by default
  // Above 0, the bounds of waits count game frames of this many seconds instead of real time.
  double frameSeconds = 0;
};

class Driver {
 public:
  enum class Status { Running, Passed, Failed };

  Driver(World& world, LocalStore* store, DriverHooks hooks, std::vector<ScriptStep> steps);
  ~Driver();

  // Runs steps until one needs to wait for later frames; call once a frame after Step().
  Status Tick();
  Status status() const { return status_; }
  const std::string& failure() const { return failure_; }
  // Lines printed by store-get and progress notes.
  const std::vector<std::string>& output() const { return output_; }

 private:
  bool RunStep(const ScriptStep& s, bool first);  // true when the step is done
  void Fail(const ScriptStep& s, const std::string& expected, const std::string& found);
  Object* Resolve(const std::string& path) const;
  double Now() const;      // the clock of the bounds of waits on real events
  double GameNow() const;  // the game clock of waits and swipes

  World& world_;
  LocalStore* store_;
  DriverHooks hooks_;
  std::vector<ScriptStep> steps_;
  size_t next_ = 0;
  bool stepStarted_ = false;
  double stepStart_ = 0;      // real clock, for the bounds of waits on real events
  double stepStartGame_ = 0;  // game clock (unscaled), for waits and swipes
  int64_t stepStartFrame_ = 0;
  Status status_ = Status::Running;
  std::string failure_;
  std::vector<std::string> output_;
  LogCapture log_;
  // A swipe in progress: points and timing.
  struct Swipe {
    Vec2 from, to;
    double seconds;
  };
  std::optional<Swipe> swipe_;
};

}  // namespace kivo
