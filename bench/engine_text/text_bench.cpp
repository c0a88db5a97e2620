// A label whose text changes to 1,000 characters: shaping, layout, and the pixels.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/text/arabic_fixer.h"
#include "engine/text/text_raster.h"
#include "engine/text/utf8_codec.h"

namespace kivo::text {
namespace {

// Repeats the phrase until it holds at least 1,000 code points, then cuts it to exactly 1,000.
// Counting and cutting happen on decoded char32_t values, so the cut can't split a multi-byte
// UTF-8 sequence; the encoded result is longer than 1,000 bytes when it holds Arabic or accented
// letters. The phrase must not be empty, or the loop would never end.
std::string ThousandCharacters(const char* phrase) {
  std::u32string out;
  const std::u32string words = utf8::Decode(phrase);
  while (out.size() < 1000) out += words;
  out.resize(1000);
  return utf8::Encode(out);
}

const std::string kArabic =
    ThousandCharacters("مرحبا بكم في مسابقة الأسئلة، أجب عن عشرة أسئلة لتربح 50 قطعة. ");
const std::string kLatin =
    ThousandCharacters("Bienvenue au quiz : répondez à dix questions pour gagner 50 pièces. ");

// The Latin case gets this right-aligned, right-to-left style too, so the runs differ only in
// their text, its shaping and bestFit.
TextStyle LabelStyle(bool bestFit) {
  TextStyle style;
  style.fontSize = 48;
  style.horizontal = HorizontalAlign::Right;
  style.rightToLeft = true;
  style.bestFit = bestFit;
  style.minSize = 20;
  style.maxSize = 64;
  return style;
}

void BM_ShapeArabic(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ArabicFixer::Fix(kArabic, true));
  // Must match the length ThousandCharacters produces, so that the reported rate is in characters.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ShapeArabic);

// Shaping plus layout, the work of a label change; fonts are warm as they are in a running app.
void BM_LabelChange(benchmark::State& state) {
  FontCache fonts;
  const bool arabic = state.range(0) != 0;
  const TextStyle style = LabelStyle(state.range(1) != 0);
  for (auto _ : state) {
    // Only Arabic goes through the fixer; the Latin case times a plain string copy plus layout.
    const std::string text = arabic ? ArabicFixer::Fix(kArabic, true) : kLatin;
    benchmark::DoNotOptimize(LayoutText(fonts, text, style, 1200, 1400));
  }
}
BENCHMARK(BM_LabelChange)
    ->ArgNames({"arabic", "bestFit"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMicrosecond);

void BM_LabelChangeWithPixels(benchmark::State& state) {
  FontCache fonts;
  const TextStyle style = LabelStyle(false);
  for (auto _ : state) {
    auto block = LayoutText(fonts, ArabicFixer::Fix(kArabic, true), style, 1200, 1400);
    benchmark::DoNotOptimize(RenderText(fonts, *block, Color{}));
  }
}
BENCHMARK(BM_LabelChangeWithPixels)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kivo::text

BENCHMARK_MAIN();
