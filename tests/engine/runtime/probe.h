/*
 * Gives the runtime tests a component whose callbacks leave a trace in one shared list, and whose
 * fields cover the kinds of value a layout can bind. Fields lists what layouts and dumps can
 * reach, and the operations registered there are what events can call.
 */
#pragma once
// A component that records its callbacks, shared by the runtime tests.
#include <string>
#include <vector>

#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo::test {

// An inline function has one static list for the whole program, so entries outlive a test until
// someone clears them.
inline std::vector<std::string>& Calls() {
  static std::vector<std::string> calls;
  return calls;
}

class Probe : public Component {
  KIVO_COMPONENT(Probe)
 public:
  enum class Mood { Calm, Busy };
  std::string label = "p";
  int count = 0;
  Mood mood = Mood::Calm;
  Ref<Object> other;
  Ref<Probe> peer;
  Event<> onPoke;
  Event<std::string> onText;
  std::string lastText;
  // Set from test code only: it is not in Fields, so no layout can name it.
  std::function<void()> onUpdate;

  template <class V>
  void Fields(V& v) {
    v.Field("label", label);
    v.Field("count", count);
    v.Field("mood", mood);
    v.Field("other", other);
    v.Field("peer", peer);
    v.Field("onPoke", onPoke);
    v.Field("onText", onText);
    v.Op("Bump", &Probe::Bump);
    v.Op("Add", &Probe::Add);
    v.Op("SetText", &Probe::SetText);
  }
  void Bump() { ++count; }
  void Add(int n) { count += n; }
  void SetText(const std::string& s) { lastText = s; }

  void Awake() override { Calls().push_back(label + ".Awake"); }
  void OnEnable() override { Calls().push_back(label + ".OnEnable"); }
  void Start() override { Calls().push_back(label + ".Start"); }
  void Update() override {
    Calls().push_back(label + ".Update");
    // Runs after the entry is recorded, so "Update" is listed even when the hook destroys this
    // object.
    if (onUpdate) onUpdate();
  }
  void LateUpdate() override { Calls().push_back(label + ".LateUpdate"); }
  void OnDisable() override { Calls().push_back(label + ".OnDisable"); }
  void OnDestroy() override { Calls().push_back(label + ".OnDestroy"); }
};

KIVO_ENUM_NAMES(Probe::Mood, Calm, Busy)

}  // namespace kivo::test
