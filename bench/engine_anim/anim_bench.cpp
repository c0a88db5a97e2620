// Frame cost of many running tweens, sequences and animators.
#include <benchmark/benchmark.h>

#include "engine/anim/animator.h"
#include "engine/anim/tween_shortcuts.h"

namespace kivo {

namespace {

// Built with append: GCC 12 at -O3 warns falsely on "text" + std::to_string(i).
std::string Name(const char* prefix, int64_t i) {
  std::string name(prefix);
  name += std::to_string(i);
  return name;
}

struct Bench {
  Bench() { world.time().SetClock(clock); }
  void Frame() {
    clock->Advance(1.0 / 60);
    world.Step();
  }
  World world;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
};

}  // namespace

// One frame with state.range(0) objects each moving, scaling and fading in endless yoyo loops.
static void TweenFrame(benchmark::State& state) {
  Bench b;
  std::vector<float> alphas(static_cast<size_t>(state.range(0)), 1);
  for (int i = 0; i < state.range(0); ++i) {
    Object* o = b.world.CreateObject(Name("O", i));
    float* alpha = &alphas[static_cast<size_t>(i)];
    anim::LocalMove(o, {100, 50}, 1).SetLoops(-1, anim::LoopType::Yoyo);
    anim::Scale(o, 2, 0.5f).SetLoops(-1, anim::LoopType::Yoyo).SetEase(anim::Ease::OutBack);
    anim::Fade(
        o, [alpha] { return *alpha; }, [alpha](float a) { *alpha = a; }, 0, 2)
        .SetLoops(-1, anim::LoopType::Yoyo);
  }
  for (auto _ : state) b.Frame();
  state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(TweenFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One frame with state.range(0) looping sequences of three tweens and a callback.
static void SequenceFrame(benchmark::State& state) {
  Bench b;
  int calls = 0;
  for (int i = 0; i < state.range(0); ++i) {
    Object* o = b.world.CreateObject(Name("S", i));
    anim::NewSequence(b.world)
        .Append(anim::LocalMoveX(o, 10, 0.5f))
        .Join(anim::ShakeRotation(o, 0.5f, 20))
        .AppendCallback([&calls] { ++calls; })
        .Append(anim::LocalMoveX(o, 0, 0.5f))
        .SetLoops(-1);
  }
  for (auto _ : state) b.Frame();
  benchmark::DoNotOptimize(calls);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SequenceFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

// One frame with state.range(0) animators running the example hero controller, which switch
// state every few frames.
static void AnimatorFrame(benchmark::State& state) {
  Bench b;
  std::string error;
  auto controller = anim::LoadController(b.world, "DemoHero", error);
  if (!controller) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<anim::Animator*> animators;
  for (int i = 0; i < state.range(0); ++i) {
    auto* a = b.world.CreateObject(Name("A", i))->AddComponent<anim::Animator>();
    a->SetController(controller);
    animators.push_back(a);
  }
  int64_t frame = 0;
  for (auto _ : state) {
    if (++frame % 10 == 0)
      for (auto* a : animators) a->SetTrigger("Jump");
    b.Frame();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AnimatorFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace kivo

BENCHMARK_MAIN();
