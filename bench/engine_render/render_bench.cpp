// A frame of a UI-like scene drawn offscreen at 450 x 800: a background, a header, a clipped
// list of cards (nine-slice) with icons and buttons, spinning coins (rotated quads) and a
// few world sprites through a camera; about 300 images and nine-slices in all.
#include <benchmark/benchmark.h>

#include "engine/image/sprite_cache.h"
#include "engine/render/camera.h"
#include "engine/render/offscreen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/runtime/world.h"

namespace kivo {
namespace {

// Replays prepared draw items, so building them is not part of a frame. The second list is for
// what must come after the children, such as ending a clip.
class Block : public Component, public Drawable {
  KIVO_COMPONENT(Block)
 public:
  std::vector<DrawItem> items;
  std::vector<DrawItem> after;
  void Draw(DrawList& list) override {
    for (auto& i : items) list.Add(i);
  }
  void DrawAfterChildren(DrawList& list) override {
    for (auto& i : after) list.Add(i);
  }
};

// Turns the rectangle into four corners around its centre and rotates those. At 0 degrees, {40,
// 2380, 100, 100} has its centre at (90, 2430) and keeps its own corners.
DrawItem Image(const std::shared_ptr<const Sprite>& s, Rect r, float degrees = 0, Color c = {}) {
  DrawItem i;
  i.kind = DrawItem::Kind::Image;
  i.image = s->image;
  i.source = s->rect;
  i.color = c;
  Vec2 centre{r.x + r.width / 2, r.y + r.height / 2};
  Vec2 h{r.width / 2, r.height / 2};
  // Offsets from the centre, listed in order round the edge; the solid bar in Scene lists its quad
  // the same way.
  Vec2 corners[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
  for (int k = 0; k < 4; ++k) i.quad[k] = centre + Rotate(corners[k], degrees);
  return i;
}

// Hands over the plain rectangle with the sprite's border and sets no quad, so unlike Image it
// takes no angle.
DrawItem Nine(const std::shared_ptr<const Sprite>& s, Rect r, Color c = {}) {
  DrawItem i;
  i.kind = DrawItem::Kind::NineSlice;
  i.image = s->image;
  i.source = s->rect;
  i.border = s->border;
  i.rect = r;
  i.color = c;
  return i;
}

struct Scene {
  World world;
  // Kept by hand beside the code that adds items: 24 stars, 6 in the header, 24 cards of 12 and 6
  // in the footer make 324. The clip push and pop are left out.
  int items = 0;
  Scene() {
    auto sprite = [](const char* name) {
      return LoadSprite(std::string("sprites/") + name + ".png");
    };
    auto panel = sprite("panel"), card = sprite("card"), button = sprite("button"),
         coin = sprite("coin"), ticket = sprite("ticket"), star = sprite("star"),
         trophy = sprite("trophy"), menu = sprite("menu"), back = sprite("back_arrow"),
         field = sprite("input_field"), knob = sprite("toggle_knob"),
         track = sprite("toggle_track");
    if (!panel || !card || !coin) std::abort();

    Object* cam = world.CreateObject("Camera");
    cam->AddComponent<Camera>()->orthographicSize = 12.8f;
    for (int k = 0; k < 24; ++k) {
      auto* sr = world.CreateObject("Star" + std::to_string(k))->AddComponent<SpriteRenderer>();
      sr->sprite = SpriteRef(star);
      sr->sortingOrder = k % 3;
      // Six columns 2.4 apart and four rows 6 apart: k = 0 lands at (-6, -10) and k = 23 at (6,
      // 8).
      sr->object().SetLocalPosition({-6.0f + (k % 6) * 2.4f, -10.0f + (k / 6) * 6.0f});
      sr->object().SetLocalRotation(static_cast<float>(k * 15));
      ++items;
    }

    Object* canvas = world.CreateObject("Canvas");
    auto* bg = canvas->AddComponent<Block>();
    bg->items = {Nine(panel, {0, 0, 1440, 2560}, {0.96f, 0.96f, 0.98f, 1}),
                 Nine(panel, {0, 2300, 1440, 260}, {0.18f, 0.66f, 0.31f, 1}),
                 Image(menu, {40, 2380, 100, 100}),
                 Image(back, {1300, 2380, 100, 100}),
                 Image(coin, {900, 2390, 80, 80}),
                 Image(ticket, {1100, 2390, 80, 80})};
    items += 6;

    Object* list = world.CreateObject("List", canvas);
    auto* clip = list->AddComponent<Block>();
    // The push is drawn before the cards and the pop after them, as the cards are children of this
    // object. The two must stay paired, or the clip would reach past the list.
    clip->items = {{.kind = DrawItem::Kind::ClipPush, .rect = {0, 300, 1440, 1980}}};
    clip->after = {{.kind = DrawItem::Kind::ClipPop}};
    for (int row = 0; row < 24; ++row) {
      auto* b = world.CreateObject("Card" + std::to_string(row), list)->AddComponent<Block>();
      // Rows go down by 260 and cards are 240 high, leaving gaps of 20. Row 7 covers 160 to 400
      // and is cut by the clip edge at 300; rows 8 to 23 lie wholly below it but are still
      // submitted, like the hidden part of a long list.
      float y = 2200 - row * 260.0f;
      b->items = {Nine(card, {40, y - 220, 1360, 240}),
                  Image(trophy, {70, y - 190, 180, 180}),
                  Nine(field, {280, y - 120, 560, 100}),
                  Nine(button, {880, y - 130, 300, 110}, {0.21f, 0.39f, 0.91f, 1}),
                  Image(coin, {1220, y - 170, 120, 120}, static_cast<float>(row * 25)),
                  Nine(track, {280, y - 200, 176, 70}, {0.18f, 0.66f, 0.31f, 1}),
                  Image(knob, {380, y - 205, 80, 80}),
                  Image(star, {480, y - 200, 70, 70}, static_cast<float>(row * 10)),
                  Image(star, {560, y - 200, 70, 70}),
                  Image(ticket, {640, y - 200, 70, 70}),
                  Image(coin, {720, y - 200, 70, 70}),
                  {.kind = DrawItem::Kind::Solid,
                   .quad = {{300, y - 20}, {1300, y - 20}, {1300, y - 16}, {300, y - 16}},
                   .color = {0.84f, 0.85f, 0.89f, 1}}};
      items += static_cast<int>(b->items.size());
    }
    auto* footer = world.CreateObject("Footer", canvas)->AddComponent<Block>();
    footer->items = {Nine(panel, {0, 0, 1440, 280})};
    for (int k = 0; k < 5; ++k)
      footer->items.push_back(Image(star, {80 + k * 280.0f, 90, 120, 120}));
    // One panel and five stars.
    items += 6;
  }
};

void BM_UiFrame450x800(benchmark::State& state) {
  Scene scene;
  OffscreenRenderer target(450, 800);
  target.Draw(scene.world);  // textures uploaded once
  for (auto _ : state) target.Draw(scene.world);
  state.counters["items"] = scene.items;
  state.counters["drawCalls"] = target.renderer()->stats().drawCalls;
}
BENCHMARK(BM_UiFrame450x800)->Unit(benchmark::kMillisecond);

// Unlike the benchmark above, no renderer is kept between iterations, and each one yields an
// image.
void BM_UiFrameColdToImage450x800(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) benchmark::DoNotOptimize(RenderToImage(scene.world, 450, 800));
}
BENCHMARK(BM_UiFrameColdToImage450x800)->Unit(benchmark::kMillisecond);

// The same scene at 3,686,400 pixels against 360,000, about ten times as many. The item count is
// equal, so the difference between the two times shows the cost of pixels.
void BM_UiFrame1440x2560(benchmark::State& state) {
  Scene scene;
  OffscreenRenderer target(1440, 2560);
  target.Draw(scene.world);
  for (auto _ : state) target.Draw(scene.world);
}
BENCHMARK(BM_UiFrame1440x2560)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kivo

BENCHMARK_MAIN();
