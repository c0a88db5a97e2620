// Frame cost of a large scene, many waiting tasks, and loading a large layout.
#include <benchmark/benchmark.h>

#include "engine/runtime/registry.h"
#include "engine/runtime/world.h"

namespace kivo {

class Spinner : public Component {
  KIVO_COMPONENT(Spinner)
 public:
  // Units per second, scaled by the frame time in Update: 90 turns the object by 1.5 in a frame of
  // 1/60 s.
  float speed = 90;
  template <class V>
  void Fields(V& v) {
    v.Field("speed", speed);
  }
  void Update() override {
    object().SetLocalRotation(object().localRotation() + speed * world().time().deltaTime);
  }
};
// LayoutLoad refers to this component by the string "Spinner" in its JSON.
KIVO_REGISTER_COMPONENT(Spinner)

class Idle : public Component {
  KIVO_COMPONENT(Idle)
 public:
  // Gives the layout a field to fill; with no Update here, the class adds no frame code of its
  // own.
  int value = 0;
  template <class V>
  void Fields(V& v) {
    v.Field("value", value);
  }
};
KIVO_REGISTER_COMPONENT(Idle)

static void SceneFrame(benchmark::State& state) {
  World world;
  auto clock = std::make_shared<VirtualClock>();
  world.time().SetClock(clock);
  // 10,000 objects in groups of ten; one in ten has an Update.
  for (int g = 0; g < 1000; ++g) {
    Object* group = world.CreateObject("Group" + std::to_string(g));
    group->AddComponent<Spinner>();
    for (int i = 0; i < 9; ++i) world.CreateObject("Item", group)->AddComponent<Idle>();
  }
  for (auto _ : state) {
    clock->Advance(1.0 / 60);
    world.Step();
  }
}
BENCHMARK(SceneFrame)->Unit(benchmark::kMicrosecond);

// Each iteration times the whole life of a world: creating it, starting the tasks, running the
// frames and tearing it down.
static void WaitingTasks(benchmark::State& state) {
  for (auto _ : state) {
    World world;
    auto clock = std::make_shared<VirtualClock>();
    world.time().SetClock(clock);
    auto* owner = world.CreateObject("Owner")->AddComponent<Idle>();
    int done = 0;
    for (int i = 0; i < 10000; ++i)
      owner->StartTask([](int* done, int i) -> Task<> {
        // Waits run from 0 to 99/60 s, with 100 tasks for each length, so wake-ups are spread over
        // the frames. The pointer and index are parameters because a coroutine keeps those in its
        // own frame, whereas captures would die with the temporary lambda.
        co_await WaitSeconds{(i % 100) / 60.0};
        ++*done;
      }(&done, i));
    // 100 frames make about 1.67 s, just past the longest wait of 1.65 s.
    for (int f = 0; f < 100; ++f) {
      clock->Advance(1.0 / 60);
      world.Step();
    }
    benchmark::DoNotOptimize(done);
  }
}
BENCHMARK(WaitingTasks)->Unit(benchmark::kMillisecond);

static void LayoutLoad(benchmark::State& state) {
  // 2,000 objects: 200 cards of a title, two texts, a button and an icon... as plain objects.
  nlohmann::json roots = nlohmann::json::array();
  nlohmann::json canvas = {{"name", "Canvas"}, {"children", nlohmann::json::array()}};
  for (int i = 0; i < 200; ++i) {
    nlohmann::json card = {{"name", "Card" + std::to_string(i)},
                           {"position", {0, i * 10}},
                           {"components", {{{"type", "Idle"}, {"value", i}}}},
                           {"children", nlohmann::json::array()}};
    for (int k = 0; k < 9; ++k)
      card["children"].push_back({{"name", "Part" + std::to_string(k)},
                                  {"components", {{{"type", "Spinner"}, {"speed", k}}}}});
    // Stores a copy, so the parts must already be in the card.
    canvas["children"].push_back(card);
  }
  roots.push_back(canvas);
  // Kept as text so that parsing is part of each timed load.
  std::string text = nlohmann::json{{"roots", roots}}.dump();
  World world;
  for (auto _ : state) {
    std::string err;
    auto tree = world.layouts().BuildFromText(text, "bench", err);
    if (!tree) state.SkipWithError(err.c_str());
    auto objs = world.layouts().Attach(std::move(*tree), nullptr);
    // Removal is kept off the clock. Without it, every iteration would leave another 2,001 objects
    // in the shared world.
    state.PauseTiming();
    for (Object* o : objs) world.Destroy(o);
    world.Step();
    state.ResumeTiming();
  }
}
BENCHMARK(LayoutLoad)->Unit(benchmark::kMillisecond);

}  // namespace kivo

BENCHMARK_MAIN();
