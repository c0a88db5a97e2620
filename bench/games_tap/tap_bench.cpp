// The tap game's screen as the app shows it, one 1/60 s frame at a time with no backend (its
// requests fail at once): a frame of the machine, its labels, the leaderboard and the prize
// panel headless, and the same frame drawn offscreen at 450 x 800, while the lights flash and
// the machine is pressed every 30 frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/render/offscreen.h"
#include "engine/runtime/random.h"
#include "engine/runtime/world.h"
#include "engine/ui/event_system.h"
#include "games/tap/button_manager_tikko.h"

namespace kivo {
namespace {

struct Screen {
  Screen() {
    GameRandom::Shared().Seed(42);
    world.time().SetClock(clock);
    ui::Install(world);
    ok = world.LoadSceneNow("Tikko");
    for (int i = 0; i < 200; ++i) Frame();  // past the loading bar
    machine = world.FindObjectOfType<ButtonManagerTikko>();
    ok = ok && machine;
  }
  void Frame() {
    if (machine && ++frame % 30 == 0) {
      // A press of the machine, its rest skipped at once: the lights and the screen change.
      machine->Execute();
      machine->TimeSkipper();
    }
    clock->Advance(1.0 / 60);
    world.Step();
  }
  World world;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  ButtonManagerTikko* machine = nullptr;
  bool ok = false;
  int frame = 0;
};

void BM_TikkoFrameLogic(benchmark::State& state) {
  Screen screen;
  if (!screen.ok) {
    state.SkipWithError("the Tikko screen did not load");
    return;
  }
  for (auto _ : state) screen.Frame();
}
BENCHMARK(BM_TikkoFrameLogic)->Iterations(3000)->Unit(benchmark::kMicrosecond);

void BM_TikkoFrameDrawn(benchmark::State& state) {
  Screen screen;
  OffscreenRenderer renderer(450, 800);
  if (!screen.ok || !renderer.ok()) {
    state.SkipWithError("the Tikko screen did not load");
    return;
  }
  for (int i = 0; i < 10; ++i) {
    screen.Frame();
    renderer.Draw(screen.world);
  }
  for (auto _ : state) {
    screen.Frame();
    benchmark::DoNotOptimize(renderer.Draw(screen.world));
  }
}
BENCHMARK(BM_TikkoFrameDrawn)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kivo
BENCHMARK_MAIN();
