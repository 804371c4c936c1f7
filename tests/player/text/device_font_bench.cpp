// What device text costs a movie: opening the font system and a face with its first glyphs
// (once per player), the same request again from the caches (with and without looking up the
// kerning of every pair), and a movie of 50 fields of device text built into a stage (the
// layout included), next to the same fields with the source absent. Run by hand; it prints a
// table.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "player/stage/stage.h"
#include "player/text/device_font.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player {
namespace {

std::vector<uint32_t> ascii() {
  std::vector<uint32_t> codes;
  for (uint32_t c = 0x20; c < 0x7f; ++c) codes.push_back(c);
  return codes;
}

void BM_FirstLoad(benchmark::State& state) {
  const std::vector<uint32_t> codes = ascii();
  for (auto _ : state) {
    auto source = text::make_device_font_source();
    if (!source) {
      state.SkipWithError("no device fonts in this build");
      return;
    }
    auto font = source->load({"_sans", false, false, codes});
    benchmark::DoNotOptimize(font);
  }
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond);

void BM_CachedLoad(benchmark::State& state) {
  const std::vector<uint32_t> codes = ascii();
  const bool kerning = state.range(0) != 0;
  auto source = text::make_device_font_source();
  if (!source) {
    state.SkipWithError("no device fonts in this build");
    return;
  }
  benchmark::DoNotOptimize(source->load({"_sans", false, false, codes, kerning}));
  for (auto _ : state) {
    auto font = source->load({"_sans", false, false, codes, kerning});
    benchmark::DoNotOptimize(font);
  }
  state.SetLabel(kerning ? "with kerning pairs" : "glyphs");
}
BENCHMARK(BM_CachedLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

swf::Movie fields_movie() {
  swf::Movie m;
  m.header.version = 10;
  m.header.stage = {Twips(0), Twips(8000), Twips(0), Twips(8000)};
  swf::DefineFont font;
  font.id = 1;
  font.name = "_sans";
  m.tags.push_back(swfwriter::make_tag(font));
  for (uint16_t i = 0; i < 50; ++i) {
    swf::DefineEditText e;
    e.id = uint16_t(10 + i);
    e.bounds = {Twips(0), Twips(8000), Twips(i * 160), Twips(i * 160 + 400)};
    e.font_id = 1;
    e.font_height = 240;
    e.word_wrap = true;
    e.multiline = true;
    e.initial_text = "The quick brown fox " + std::to_string(i) + " jumps over the lazy dog";
    m.tags.push_back(swfwriter::make_tag(e));
  }
  return m;
}

void BM_StageOfFields(benchmark::State& state) {
  const bool device = state.range(0) != 0;
  auto source = device ? text::make_device_font_source() : nullptr;
  if (device && !source) {
    state.SkipWithError("no device fonts in this build");
    return;
  }
  const swf::Movie movie = fields_movie();
  const uint32_t probe[] = {'a'};
  if (source) benchmark::DoNotOptimize(source->load({"_sans", false, false, probe}));  // font system open
  for (auto _ : state) {
    auto stage = stage::Stage::create(movie, source.get());
    benchmark::DoNotOptimize(stage);
  }
  state.SetLabel(device ? "device fonts" : "no source");
}
BENCHMARK(BM_StageOfFields)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vantorel::player

BENCHMARK_MAIN();
