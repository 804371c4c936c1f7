// Source-over arithmetic: every path (per pixel, spans, runs, one colour or many) must agree and
// keep an opaque destination opaque.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "player/render/blend.h"
#include "player/render/pixel.h"

namespace vantorel::player::render {
namespace {

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}

// Each blend entry point over a row of copies of dst, at one coverage, returning the pixels.
std::vector<std::vector<uint32_t>> blend_all_ways(uint32_t dst, uint32_t src, uint8_t coverage) {
  constexpr int n = 9;  // past one group of four, with a tail
  const std::vector<uint8_t> cov(n, coverage);
  const std::vector<uint32_t> colors(n, src);
  std::vector<std::vector<uint32_t>> out(5, std::vector<uint32_t>(n, dst));
  blend_solid(out[0].data(), n, cov.data(), src);
  blend_colors(out[1].data(), n, cov.data(), colors.data());
  blend_solid_run(out[2].data(), n, coverage, src);
  blend_colors_run(out[3].data(), n, coverage, colors.data());
  for (uint32_t& p : out[4]) p = blend_over(p, src, coverage);
  return out;
}

TEST(Blend, OverAnOpaquePixelStaysOpaqueForEveryAlphaAndCoverage) {
  const uint32_t backgrounds[] = {argb(255, 0, 0, 0), argb(255, 255, 255, 255), argb(255, 204, 255, 0)};
  for (uint32_t dst : backgrounds) {
    for (uint32_t a = 0; a < 256; ++a) {
      for (uint32_t coverage : {1u, 77u, 128u, 254u, 255u}) {
        const uint32_t src = premultiply(argb(a, 255, 128, 0));
        for (const auto& row : blend_all_ways(dst, src, uint8_t(coverage))) {
          for (uint32_t p : row) {
            ASSERT_EQ(alpha_of(p), 255u) << std::hex << "dst " << dst << " src " << src
                                         << std::dec << " coverage " << coverage;
          }
        }
      }
    }
  }
}

TEST(Blend, MatchesFlashOnExactCases) {
  struct Case {
    uint32_t dst, src;
    uint8_t coverage;
    uint32_t expected;
  };
  const Case cases[] = {
      // White with alpha 150 (a colour transform's 151/256 of 255) over an opaque colour.
      {argb(255, 204, 255, 0), argb(150, 150, 150, 150), 255, argb(255, 234, 255, 150)},
      // Nothing below: the source as it is.
      {0, argb(150, 150, 150, 150), 255, argb(150, 150, 150, 150)},
      // Opaque source replaces; a transparent one leaves the pixel.
      {argb(255, 10, 20, 30), argb(255, 1, 2, 3), 255, argb(255, 1, 2, 3)},
      {argb(255, 10, 20, 30), 0, 255, argb(255, 10, 20, 30)},
      {argb(255, 10, 20, 30), argb(255, 1, 2, 3), 0, argb(255, 10, 20, 30)},
  };
  for (const Case& c : cases) {
    for (const auto& row : blend_all_ways(c.dst, c.src, c.coverage)) {
      for (uint32_t p : row) {
        EXPECT_EQ(p, c.expected) << std::hex << "dst " << c.dst << " src " << c.src;
      }
    }
  }
}

}  // namespace
}  // namespace vantorel::player::render
