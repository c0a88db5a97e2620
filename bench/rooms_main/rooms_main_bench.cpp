// The main screen's list of new rooms with 200 room cards, each with its live countdown, in a
// scroll view as the main page lays it out: one frame's work (update, countdown ticks, tweens,
// layout) headless, and the same frame drawn offscreen at 450 x 800. tick=1 makes every frame
// one in which all 200 countdowns change their texts (the worst frame of each second);
// scroll=1 moves the list by a finger's drag every frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/game_data.h"
#include "core/text_join.h"
#include "engine/render/offscreen.h"
#include "engine/runtime/world.h"
#include "engine/text/localization.h"
#include "engine/ui/event_system.h"
#include "engine/ui/scroll_rect.h"
#include "rooms/spawn_manager.h"
#include "rooms/timer_product.h"

namespace kivo {
namespace {

constexpr std::string_view kScene = R"({"roots": [
  {"name": "Data", "components": [{"type": "GameData"}]},
  {"name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
    {"name": "Background", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Image", "color": "style:background"}]},
    {"name": "Spawner", "components": [
        {"type": "SpawnManager", "productTemplate": "@prefab:RoomCard",
         "productContainer": "@Canvas/Scroll/Viewport/Content"}]},
    {"name": "Scroll", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, -300],
         "anchoredPosition": [0, -150]},
        {"type": "ScrollRect", "content": "@./Viewport/Content", "viewport": "@./Viewport#RectTransform",
         "horizontal": false}],
     "children": [
      {"name": "Viewport", "components": [
          {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
          {"type": "RectMask"}],
       "children": [
        {"name": "Content", "components": [
            {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
             "sizeDelta": [0, 0]},
            {"type": "VerticalLayoutGroup", "spacing": 70, "childAlignment": "UpperCenter",
             "padding": {"top": 40},
             "childControlWidth": false, "childControlHeight": false,
             "childForceExpandWidth": false, "childForceExpandHeight": false}]}]}]}]}]})";

struct MainList {
  explicit MainList(int cards) {
    text::Localization::Shared().SelectLocale("EN");
    world.time().SetClock(clock);
    world.time().maximumDeltaTime = 1.0f;
    TimerProduct::now = [this] { return 1'900'000'000.0 + world.time().time; };
    ui::Install(world);
    std::string error;
    auto tree = world.layouts().BuildFromText(kScene, "rooms_main_bench", error);
    if (!tree) return;
    world.layouts().Attach(std::move(*tree), nullptr);
    auto* data = world.FindObjectOfType<GameData>();
    for (int i = 0; i < cards; ++i) {
      auto room = std::make_shared<Room>();
      room->id = Join({"r", std::to_string(i)});
      room->gameName = "Zumbo";
      room->registerFeeCoin = 100 + i;
      room->registerFeeTicket = 2;
      room->finishDate = Join({"2030-03-0", std::to_string(1 + i % 9), "T12:00:00Z"});
      Product prize;
      prize.productName = Join({"Prize number ", std::to_string(i)});
      prize.VoucherDescription = "A voucher for the partner's shop";
      room->product = prize;
      data->newArrivals.push_back(room);
    }
    world.FindObjectOfType<SpawnManager>()->SpawnProductButtons(0);
    ok = true;
  }
  ~MainList() { TimerProduct::now = nullptr; }
  void Frame(double dt) {
    clock->Advance(dt);
    world.Step();
  }
  World world;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  bool ok = false;
};

void Run(benchmark::State& state, bool draw) {
  const bool tick = state.range(0) != 0;
  const bool scroll = state.range(1) != 0;
  MainList list(200);
  OffscreenRenderer renderer(450, 800);
  if (!list.ok || (draw && !renderer.ok())) {
    state.SkipWithError("the list did not build");
    return;
  }
  for (int i = 0; i < 10; ++i) {
    list.Frame(1.0);
    if (draw) renderer.Draw(list.world);
  }
  auto* view = list.world.FindObjectOfType<ui::ScrollRect>();
  int frame = 0;
  for (auto _ : state) {
    if (scroll && view) {
      // Down through a few cards and back, as a drag moves the content.
      ui::PointerEventData e;
      e.scrollDelta = {0, (frame++ / 60) % 2 == 0 ? -12.f : 12.f};
      view->OnScroll(e);
    }
    list.Frame(tick ? 1.0 : 1.0 / 60);
    if (draw) benchmark::DoNotOptimize(renderer.Draw(list.world));
  }
}

void BM_MainListFrameHeadless(benchmark::State& state) {
  Run(state, false);
}
void BM_MainListFrameDrawn(benchmark::State& state) {
  Run(state, true);
}
// The least of the repetitions: the frame's own cost, with the least of the machine's load.
double Least(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// A still headless frame is a few microseconds: shown in microseconds.
BENCHMARK(BM_MainListFrameHeadless)
    ->ArgNames({"tick", "scroll"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->ComputeStatistics("min", Least)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainListFrameDrawn)
    ->ArgNames({"tick", "scroll"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->ComputeStatistics("min", Least)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kivo

BENCHMARK_MAIN();
