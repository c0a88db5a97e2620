// The gallery scene as the app shows it: one frame (update, layout, drawing) offscreen at
// 450 x 800, and a label of the scene changing to 1,000 characters (shaping plus layout).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/render/offscreen.h"
#include "engine/runtime/world.h"
#include "engine/text/arabic_fixer.h"
#include "engine/text/localization.h"
#include "engine/text/utf8_codec.h"
#include "engine/ui/event_system.h"
#include "engine/ui/label.h"
#include "engine/ui/layout_pass.h"

namespace kivo {
namespace {

constexpr const char* kWrappedLabel = "Canvas/Scroll/Viewport/Content/Text/Wrapped";

struct Gallery {
  explicit Gallery(const char* locale) {
    text::Localization::Shared().SelectLocale(locale);
    world.time().SetClock(clock);
    ui::Install(world);
    ok = world.LoadSceneNow("Gallery");
  }
  void Frame() {
    clock->Advance(0.016);
    world.Step();
  }
  World world;
  std::shared_ptr<VirtualClock> clock = std::make_shared<VirtualClock>();
  bool ok = false;
};

void BM_GalleryFrame(benchmark::State& state) {
  Gallery g(state.range(0) ? "AR" : "EN");
  OffscreenRenderer renderer(450, 800);
  if (!g.ok || !renderer.ok()) {
    state.SkipWithError("the gallery did not load");
    return;
  }
  // Warm: sprites uploaded, labels rasterised, layout settled.
  for (int i = 0; i < 10; ++i) {
    g.Frame();
    renderer.Draw(g.world);
  }
  for (auto _ : state) {
    g.Frame();
    benchmark::DoNotOptimize(renderer.Draw(g.world));
  }
}
BENCHMARK(BM_GalleryFrame)->ArgName("arabic")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::string ThousandCharacters(const char* phrase, char32_t variant) {
  std::u32string out;
  const std::u32string words = text::utf8::Decode(phrase);
  while (out.size() < 999) out += words;
  out.resize(999);
  out += variant;  // two texts that differ, so every change is a real one
  return text::utf8::Encode(out);
}

// The wrapped paragraph of the gallery takes a new 1,000-character text: shaped for Arabic,
// then laid out by the scene's layout pass (wrapping at the card's width, the card and the
// page growing with it). pixels=1 also rasterises the text, as the next draw would.
void BM_GalleryLabelChange(benchmark::State& state) {
  const bool arabic = state.range(0) != 0;
  const bool pixels = state.range(1) != 0;
  Gallery g(arabic ? "AR" : "EN");
  Object* o = g.ok ? g.world.Find(kWrappedLabel) : nullptr;
  auto* label = o ? o->GetComponent<ui::Label>() : nullptr;
  if (!label) {
    state.SkipWithError("the gallery's wrapped label is missing");
    return;
  }
  g.Frame();
  const char* phrase = arabic
                           ? "مرحبا بكم في مسابقة الأسئلة، أجب عن عشرة أسئلة لتربح 50 قطعة. "
                           : "Bienvenue au quiz : répondez à dix questions pour gagner 50 pièces. ";
  const std::string texts[2] = {ThousandCharacters(phrase, U'.'), ThousandCharacters(phrase, U'!')};
  int n = 0;
  for (auto _ : state) {
    const std::string& next = texts[n++ & 1];
    label->text = arabic ? text::ArabicFixer::Fix(next, true) : next;
    label->rightToLeft = arabic;
    ui::MarkLayoutDirty(*o);
    ui::UpdateLayout(*o);
    if (pixels) benchmark::DoNotOptimize(label->Rendered());
  }
}
BENCHMARK(BM_GalleryLabelChange)
    ->ArgNames({"arabic", "pixels"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kivo

BENCHMARK_MAIN();
