// The vector paths of compositing and gradient shading against their one-pixel-at-a-time
// versions: the same pixels, bit for bit, over every span length around the vector width, at
// every alignment, for random colours and coverage and for gradients across ramp edges.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "player/render/blend.h"
#include "player/render/pixel.h"
#include "player/render/shader.h"

namespace vantorel::player::render {
namespace {

constexpr int kMaxLength = 67;

// A premultiplied colour whose alpha is often opaque or clear, where the fast paths branch.
uint32_t random_color(std::mt19937& rng) {
  const uint32_t pick = rng() % 4;
  const uint32_t a = pick == 0 ? 255 : pick == 1 ? 0 : rng() % 256;
  return premultiply(a << 24 | (rng() & 0xffffffu));
}

// Coverage in runs of full, empty and partial values, as scan conversion leaves it.
std::vector<uint8_t> random_coverage(std::mt19937& rng, int n) {
  std::vector<uint8_t> coverage(n);
  for (int i = 0; i < n;) {
    const int run = 1 + int(rng() % 9);
    const uint32_t kind = rng() % 3;
    for (int k = 0; k < run && i < n; ++k, ++i) {
      coverage[i] = kind == 0 ? 255 : kind == 1 ? 0 : uint8_t(rng() % 256);
    }
  }
  return coverage;
}

TEST(Simd, CompositingMatchesOnePixelAtATime) {
  std::mt19937 rng(13);
  for (int length = 0; length <= kMaxLength; ++length) {
    for (int offset = 0; offset < 4; ++offset) {
      for (int round = 0; round < 8; ++round) {
        std::vector<uint32_t> below(length + offset), colors(length + offset + 1);
        for (uint32_t& p : below) p = random_color(rng);
        for (uint32_t& p : colors) p = random_color(rng);
        // Some rows one translucent colour throughout, which takes the single-colour run path.
        if (round % 2) std::fill(colors.begin(), colors.end(), colors[0]);
        const std::vector<uint8_t> coverage = random_coverage(rng, length);
        const uint8_t run_coverage = round < 4 ? 255 : uint8_t(1 + rng() % 255);
        const uint32_t color = colors[0];
        const uint32_t* src = colors.data() + offset;
        SCOPED_TRACE(testing::Message() << "length " << length << " offset " << offset << " round " << round);

        std::vector<uint32_t> fast = below, slow = below;
        blend_solid(fast.data() + offset, length, coverage.data(), color);
        scalar::blend_solid(slow.data() + offset, length, coverage.data(), color);
        ASSERT_EQ(fast, slow) << "blend_solid";

        fast = slow = below;
        blend_colors(fast.data() + offset, length, coverage.data(), src);
        scalar::blend_colors(slow.data() + offset, length, coverage.data(), src);
        ASSERT_EQ(fast, slow) << "blend_colors";

        const std::vector<uint8_t> even(length, run_coverage);
        fast = slow = below;
        blend_solid_run(fast.data() + offset, length, run_coverage, color);
        scalar::blend_solid(slow.data() + offset, length, even.data(), color);
        ASSERT_EQ(fast, slow) << "blend_solid_run";

        fast = slow = below;
        blend_colors_run(fast.data() + offset, length, run_coverage, src);
        scalar::blend_colors(slow.data() + offset, length, even.data(), src);
        ASSERT_EQ(fast, slow) << "blend_colors_run";
      }
    }
  }
}

GradientPaint gradient(GradientKind kind, Spread spread, float focal, const Affine& to_gradient) {
  GradientPaint g;
  g.kind = kind;
  g.spread = spread;
  g.focal = focal;
  // A hard edge (two stops at one ratio), translucency, and ends away from 0 and 255.
  g.stops = {{20, 0xff1040c0}, {90, 0x80e0e020}, {90, 0xff20a040}, {230, 0x40c02060}};
  g.device_to_gradient = to_gradient;
  return g;
}

TEST(Simd, GradientRowsMatchOnePixelAtATime) {
  constexpr float inf = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Affine to_gradient;  // device to gradient space
  };
  const Case cases[] = {
      // A few ramps across a span: repeat and reflect seams, pad ends.
      {"small", Affine{41, 3, -2, 37, -700, -500}},
      // Many steps of a pixel per entry, turned.
      {"large", Affine{0.7f, 0.4f, -0.4f, 0.7f, -20, -10}},
      // Far beyond the ramp, where positions are clamped (and linear leaves fixed point).
      {"far", Affine{3e7f, 1e6f, 0, 2e7f, 1e9f, -1e9f}},
      // A matrix gone bad: no crash, and both paths agree on what they draw.
      {"nan", Affine{nan, 0, 0, nan, 0, 0}},
      {"inf", Affine{inf, 0, 0, -inf, inf, 0}},
  };
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    for (GradientKind kind : {GradientKind::Linear, GradientKind::Radial, GradientKind::Focal}) {
      for (Spread spread : {Spread::Pad, Spread::Repeat, Spread::Reflect}) {
        for (float focal : {0.0f, -0.6f, 0.98f}) {
          if (focal != 0 && kind != GradientKind::Focal) continue;
          for (bool low : {false, true}) {
            const Shader shader(gradient(kind, spread, focal, c.to_gradient), {}, low);
            for (int length = 0; length <= kMaxLength; ++length) {
              const int x = int(rng() % 40) - 5, y = int(rng() % 40) - 5;
              std::vector<uint32_t> fast(length), slow(length);
              shader.shade(x, y, length, fast.data());
              shader.shade_scalar(x, y, length, slow.data());
              ASSERT_EQ(fast, slow) << c.name << " kind " << int(kind) << " spread " << int(spread)
                                    << " focal " << focal << " low " << low << " at " << x << ","
                                    << y << " length " << length;
            }
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace vantorel::player::render
