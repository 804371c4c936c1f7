// Filters over a 512 x 512 layer (a quarter of it drawn, the rest transparent as an object's
// bounds grown by the reach leave it): blur by size and passes, glow, bevel, colour matrix,
// a 3 x 3 convolution, and a whole layer found, grown and filtered. Prints time per layer and
// pixels per second. The drawn square is one colour, which flatters the colour matrix (it
// reuses the last pixel's result).

#include <benchmark/benchmark.h>

#include <vector>

#include "player/render/filters/bevel.h"
#include "player/render/filters/box_blur.h"
#include "player/render/filters/color_matrix.h"
#include "player/render/filters/convolution.h"
#include "player/render/filters/filter_list.h"
#include "player/render/filters/layer_filters.h"
#include "player/render/filters/shadow.h"

namespace vantorel::player::render::filters {
namespace {

constexpr int kSize = 512;

std::vector<uint32_t> layer() {
  std::vector<uint32_t> px(kSize * kSize, 0);
  for (int y = kSize / 4; y < kSize * 3 / 4; ++y)
    for (int x = kSize / 4; x < kSize * 3 / 4; ++x) px[y * kSize + x] = 0xff3060c0u;
  return px;
}

void count(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kSize * kSize);
}

void BM_Blur(benchmark::State& state) {
  auto px = layer();
  std::vector<uint32_t> scratch;
  const BlurSize b = blur_size(static_cast<double>(state.range(0)), static_cast<double>(state.range(0)),
                               static_cast<int>(state.range(1)));
  for (auto _ : state) {
    box_blur({px.data(), kSize, kSize, kSize}, b, scratch);
    benchmark::DoNotOptimize(px.data());
  }
  count(state);
}
BENCHMARK(BM_Blur)->Args({4, 1})->Args({32, 1})->Args({255, 1})->Args({32, 3})->Args({32, 15});

void BM_Glow(benchmark::State& state) {
  auto px = layer();
  ShadowScratch scratch;
  Shadow s;
  s.blur = blur_size(16, 16, 2);
  s.r = 255;
  for (auto _ : state) {
    shadow({px.data(), kSize, kSize, kSize}, s, scratch);
    benchmark::DoNotOptimize(px.data());
  }
  count(state);
}
BENCHMARK(BM_Glow);

void BM_Bevel(benchmark::State& state) {
  auto px = layer();
  ShadowScratch scratch;
  Bevel b;
  b.blur = blur_size(8, 8, 1);
  b.dx = b.dy = 3;
  for (auto _ : state) {
    bevel({px.data(), kSize, kSize, kSize}, b, scratch);
    benchmark::DoNotOptimize(px.data());
  }
  count(state);
}
BENCHMARK(BM_Bevel);

void BM_ColorMatrix(benchmark::State& state) {
  auto px = layer();
  const float grey[20] = {0.3f, 0.6f, 0.1f, 0, 0, 0.3f, 0.6f, 0.1f, 0, 0,
                          0.3f, 0.6f, 0.1f, 0, 0, 0,    0,    0,    1, 0};
  for (auto _ : state) {
    color_matrix({px.data(), kSize, kSize, kSize}, grey);
    benchmark::DoNotOptimize(px.data());
  }
  count(state);
}
BENCHMARK(BM_ColorMatrix);

void BM_Convolution3x3(benchmark::State& state) {
  auto px = layer();
  std::vector<uint32_t> scratch;
  ConvolutionFilter f;
  f.matrix_x = f.matrix_y = 3;
  f.matrix = {0, -1, 0, -1, 5, -1, 0, -1, 0};  // sharpen
  for (auto _ : state) {
    convolve({px.data(), kSize, kSize, kSize}, f, scratch);
    benchmark::DoNotOptimize(px.data());
  }
  count(state);
}
BENCHMARK(BM_Convolution3x3);

// The stage's path: find what was drawn, grow it by the reach, blur then glow.
void BM_FilterLayer(benchmark::State& state) {
  const auto drawn = layer();
  std::vector<uint32_t> px;
  const BlurFilter blur{8, 8, 1};
  ShadowFilter glow;
  glow.blur = {16, 16, 1};
  const std::vector<Filter> filters = {blur, glow};
  for (auto _ : state) {
    state.PauseTiming();
    px = drawn;
    state.ResumeTiming();
    uint64_t budget = kMaxFrameFilterWork;
    filter_layer({px.data(), kSize, kSize, kSize}, {0, 0, kSize, kSize}, filters, 1, budget);
    benchmark::DoNotOptimize(px.data());
  }
  count(state);
}
BENCHMARK(BM_FilterLayer);

}  // namespace
}  // namespace vantorel::player::render::filters

BENCHMARK_MAIN();
