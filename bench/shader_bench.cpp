// The paints alone, without scan conversion or compositing: Shader::shade over rows of 1920
// pixels, per paint kind and quality (Google Benchmark; items are pixels).
//
//   shader_bench [--benchmark_filter=REGEX]

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "player/render/shader.h"

namespace {

using namespace vantorel::player::render;

constexpr int kWidth = 1920, kHeight = 1080;

GradientPaint gradient(GradientKind kind, Spread spread) {
  GradientPaint g;
  g.kind = kind;
  g.spread = spread;
  g.stops = {{0, 0xff1040c0}, {90, 0xffe0e020}, {170, 0xff20a040}, {255, 0xffc02060}};
  g.focal = kind == GradientKind::Focal ? 0.5f : 0.0f;
  // Linear: across the frame's width, turned a little; the others: a circle of half the width.
  const float angle = kind == GradientKind::Linear ? 0.3f : 0.0f;
  const float scale = kind == GradientKind::Linear ? kWidth / (2 * kGradientHalfSize) : kWidth / (4 * kGradientHalfSize);
  const Affine to_device = Affine::translate(kWidth / 2.0f, kHeight / 2.0f) *
                           Affine{std::cos(angle) * scale, std::sin(angle) * scale,
                                  -std::sin(angle) * scale, std::cos(angle) * scale, 0, 0};
  g.device_to_gradient = to_device.inverse();
  return g;
}

// Shades every row of the frame once per iteration.
void shade_frame(benchmark::State& state, const Paint& paint, bool low_quality,
                 const ColorTransform& color = {}) {
  const Shader shader(paint, color, low_quality);
  std::vector<uint32_t> row(kWidth);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) shader.shade(0, y, kWidth, row.data());
    benchmark::DoNotOptimize(row.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}

void BM_Gradient(benchmark::State& state) {
  const auto kind = GradientKind(state.range(0));
  const auto spread = Spread(state.range(1));
  shade_frame(state, gradient(kind, spread), state.range(2) != 0);
}
// kind (Linear, Radial, Focal) x spread (Pad, Reflect, Repeat) x Low quality.
BENCHMARK(BM_Gradient)->ArgsProduct({{0, 1, 2}, {0, 1, 2}, {0, 1}})->ArgNames({"kind", "spread", "low"});

// A 1280x720 image scaled to the frame, or turned a little (no longer row-aligned).
void BM_Bitmap(benchmark::State& state) {
  const int w = 1280, h = 720;
  std::vector<uint32_t> texels(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) texels[size_t(y) * w + x] = 0xff000000u | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | uint32_t((x ^ y) & 255);
  const bool smooth = state.range(0) != 0, repeat = state.range(1) != 0, turned = state.range(2) != 0;
  const float angle = turned ? 0.1f : 0.0f, sx = float(kWidth) / w, sy = float(kHeight) / h;
  const Affine to_device{std::cos(angle) * sx, std::sin(angle) * sy, -std::sin(angle) * sx, std::cos(angle) * sy, 0, 0};
  shade_frame(state, BitmapPaint{Image{texels.data(), w, h, w}, to_device.inverse(), repeat, smooth}, false);
}
BENCHMARK(BM_Bitmap)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})->ArgNames({"smooth", "repeat", "turned"});

// The same image, unrotated, half faded and tinted by a colour transform, as a movie fades a
// photo in.
void BM_BitmapTransformed(benchmark::State& state) {
  const int w = 1280, h = 720;
  std::vector<uint32_t> texels(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) texels[size_t(y) * w + x] = 0xff000000u | uint32_t(x * 255 / w) << 16 | uint32_t(y * 255 / h) << 8 | uint32_t((x ^ y) & 255);
  ColorTransform fade;
  fade.mul_a = 0.5f;
  fade.mul_r = 0.8f;
  fade.add_b = 40;
  const bool smooth = state.range(0) != 0;
  shade_frame(state, BitmapPaint{Image{texels.data(), w, h, w}, Affine::scale(float(kWidth) / w, float(kHeight) / h).inverse(), false, smooth},
              false, fade);
}
BENCHMARK(BM_BitmapTransformed)->Arg(0)->Arg(1)->ArgName("smooth");

}  // namespace

BENCHMARK_MAIN();
