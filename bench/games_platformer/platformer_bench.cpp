// The platformer's run scene as the app plays it, on one 0.02 s physics step per frame: the
// logic of a five-chunk tower with its hazards, the pooled waves and the coins (the hero
// taps every 30 frames), and one frame of it drawn offscreen at 450 x 800.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/offscreen.h"
#include "engine/runtime/random.h"
#include "engine/runtime/world.h"
#include "engine/ui/event_system.h"
#include "games/platformer/level_spawner_zumbo.h"

namespace kivo {
namespace {

struct Run {
  Run() {
    GameRandom::Shared().Seed(42);
    world.time().SetClock(clock);
    ui::Install(world);
    ok = world.LoadSceneNow("zumbo1");
    Frame();
    auto* tower = world.FindObjectOfType<zumbo::LevelSpawnerZumbo>();
    if (!tower) {
      ok = false;
      return;
    }
    // Past two minutes a batch adds two chunks and removes one: two batches give five.
    tower->gameTime = zumbo::LevelSpawnerZumbo::kMediumTime + 10;
    tower->SpawnByTime();
    tower->SpawnByTime();
    ok = ok && tower->spawnedLevels.size() == 5;
  }
  void Frame() {
    if (++frame % 30 == 0) world.input().PointerDown(0, {720, 1000});
    if (frame % 30 == 1) world.input().PointerUp(0, {720, 1000});
    clock->Advance(world.time().fixedDeltaTime);
    world.Step();
  }
  World world;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  bool ok = false;
  int frame = 0;
};

void BM_PlatformerRunLogic(benchmark::State& state) {
  Run run;
  if (!run.ok) {
    state.SkipWithError("the run scene did not load a five-chunk tower");
    return;
  }
  for (auto _ : state) run.Frame();
}
BENCHMARK(BM_PlatformerRunLogic)->Iterations(10000)->Unit(benchmark::kMicrosecond);

void BM_PlatformerRunFrameDrawn(benchmark::State& state) {
  Run run;
  OffscreenRenderer renderer(450, 800);
  if (!run.ok || !renderer.ok()) {
    state.SkipWithError("the run scene did not load");
    return;
  }
  for (int i = 0; i < 10; ++i) {
    run.Frame();
    renderer.Draw(run.world);
  }
  for (auto _ : state) {
    run.Frame();
    benchmark::DoNotOptimize(renderer.Draw(run.world));
  }
}
BENCHMARK(BM_PlatformerRunFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kivo
BENCHMARK_MAIN();
