// The prize controls: one scratch stroke on a card's cover (what it touches, what it costs
// and what goes to the renderer), and a frame of the spinning wheel drawn at 450 x 800.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "engine/image/sprite_cache.h"
#include "engine/render/offscreen.h"
#include "engine/runtime/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/picker_wheel.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scratch_cover.h"

namespace kivo::ui {
namespace {

Object* Child(World& world, Object* parent, const char* name, Vec2 position, Vec2 size) {
  Object* o = world.CreateObject(name, parent);
  auto& rt = RectOf(*o);
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
  return o;
}

// A card cover of 600 x 300 pixels over 1200 x 600 canvas units, as on the scratch screen.
struct Card {
  World world;
  ScratchCover* cover = nullptr;
  Card() {
    Object* canvas = world.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    auto img = std::make_shared<ImageData>();
    img->width = 600;
    img->height = 300;
    img->rgba.assign(600u * 300u * 4u, 180);
    for (size_t i = 3; i < img->rgba.size(); i += 4) img->rgba[i] = 255;
    cover = Child(world, canvas, "Cover", {0, 0}, {1200, 600})->AddComponent<ScratchCover>();
    cover->SetPicture(SpriteRef(MakeSprite(img, "cover")));
    cover->brushHalfSize = 5;  // a brush of 10 pixels
  }
};

// One frame's stroke: the finger moved 40 pixels of the cover since the last frame.
void BM_ScratchStroke(benchmark::State& state) {
  Card card;
  int y = 10;
  int64_t visited = 0, cleared = 0, strokes = 0;
  for (auto _ : state) {
    int64_t v0 = card.cover->pixelsVisited();
    cleared += card.cover->ClearAlong(20, y, 60, y + 4);
    visited += card.cover->pixelsVisited() - v0;
    ++strokes;
    y = y >= 280 ? 10 : y + 12;
    if (y == 10) {
      state.PauseTiming();
      card.cover->ResetCover();
      state.ResumeTiming();
    }
  }
  state.counters["pixels_touched"] = double(visited) / double(strokes);
  state.counters["pixels_cleared"] = double(cleared) / double(strokes);
}
BENCHMARK(BM_ScratchStroke);

// The stroke and the frame that shows it at 450 x 800: only the touched rectangle goes up.
void BM_ScratchFrame(benchmark::State& state) {
  Card card;
  OffscreenRenderer target(450, 800);
  if (!target.ok()) std::abort();
  target.Draw(card.world);
  // The finger sweeps the card row after row, 20 pixels of the cover a frame.
  int x = 20, row = 10;
  int64_t uploaded = 0, frames = 0;
  for (auto _ : state) {
    card.cover->ScratchAt({120.0f + 2 * x, 1580.0f - 2 * row});
    target.Draw(card.world);
    uploaded += target.renderer()->stats().uploadedPixels;
    ++frames;
    x += 20;
    if (x > 580) {
      x = 20;
      row += 12;
      card.cover->EndStroke();
    }
    if (row > 290) {
      state.PauseTiming();
      row = 10;
      card.cover->ResetCover();
      target.Draw(card.world);
      state.ResumeTiming();
    }
  }
  state.counters["pixels_uploaded"] = double(uploaded) / double(frames);
  state.counters["whole_picture"] = 600.0 * 300.0;
}
BENCHMARK(BM_ScratchFrame)->Unit(benchmark::kMicrosecond);

// A frame of the wheel screen's wheel mid-spin: eight pieces with icons and labels.
void BM_SpinningWheelFrame(benchmark::State& state) {
  World world;
  Object* canvas = world.CreateObject("Canvas");
  canvas->AddComponent<Canvas>();
  auto* wheel = Child(world, canvas, "Wheel", {0, 200}, {1200, 1200})->AddComponent<PickerWheel>();
  const char* icons[] = {"sprites/coin.png", "sprites/ticket.png", "sprites/star.png"};
  const char* labels[] = {"50", "2", "جائزة", "100", "5", "200", "10", "1000"};
  for (int i = 0; i < 8; ++i) {
    WheelPiece p;
    p.Icon = SpriteRef::Load(icons[i % 3]);
    p.Label = labels[i];
    p.Amount = 10 * (i + 1);
    wheel->wheelPieces.push_back(p);
  }
  OffscreenRenderer target(450, 800);
  if (!target.ok()) std::abort();
  target.Draw(world);  // the face and labels are made once
  float angle = 0;
  int64_t calls = 0, frames = 0;
  for (auto _ : state) {
    angle -= 13.7f;
    wheel->SetAngle(angle);
    target.Draw(world);
    calls += target.renderer()->stats().drawCalls;
    ++frames;
  }
  state.counters["draw_calls"] = double(calls) / double(frames);
}
BENCHMARK(BM_SpinningWheelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kivo::ui

BENCHMARK_MAIN();
