// Blend modes on one pixel (premultiplied ARGB), against values worked out by hand.

#include <gtest/gtest.h>

#include "player/stage/blend.h"

namespace vantorel::player::stage {
namespace {

int max_diff(uint32_t a, uint32_t b) {
  int m = 0;
  for (int s = 0; s < 32; s += 8) m = std::max(m, std::abs(int((a >> s) & 0xff) - int((b >> s) & 0xff)));
  return m;
}

TEST(Blend, EachModeOnOnePixel) {
  using M = swf::BlendMode;
  const uint32_t grey = 0xff808080u, orange = 0xffff8000u, half_white = 0x80808080u;
  struct Case {
    M mode;
    uint32_t dst, src, expected;
  } cases[] = {
      {M::Normal, grey, orange, orange},
      {M::Layer, grey, half_white, 0xffc0c0c0u},
      {M::Multiply, grey, orange, 0xff804000u},
      {M::Screen, grey, orange, 0xffffc080u},
      {M::Lighten, grey, orange, 0xffff8080u},
      {M::Darken, grey, orange, 0xff808000u},
      {M::Difference, grey, orange, 0xff7f0080u},
      {M::Add, grey, orange, 0xffffff80u},
      {M::Subtract, orange, grey, 0xff7f0000u},
      {M::Invert, orange, grey, 0xff007fffu},
      {M::Invert, orange, half_white, 0xff80807fu},  // half coverage: half inverted
      {M::Alpha, orange, half_white, 0x80804000u},
      {M::Erase, orange, half_white, 0x7f7f3f00u},
      {M::Multiply, 0x00000000u, orange, orange},  // over nothing, the source shows as it is
      {M::Multiply, grey, 0x00000000u, grey},      // nothing over anything changes nothing
      {M::Alpha, orange, 0x00000000u, orange},  // a transparent alpha object leaves the layer
      {M::HardLight, grey, orange, 0xffff8000u},
      {M::Overlay, grey, orange, 0xffff8000u},
  };
  for (const auto& c : cases) {
    EXPECT_LE(max_diff(blend_pixel(c.dst, c.src, c.mode), c.expected), 1)
        << "mode " << int(c.mode) << std::hex << " got 0x" << blend_pixel(c.dst, c.src, c.mode)
        << " expected 0x" << c.expected;
  }
}

TEST(Blend, AlphaTakesTheObjectsAlphaOnlyWhereItDraws) {
  // Orange layer pixels under an alpha object: not reached, reached but fully transparent
  // (kept, as Flash keeps them), reached at half alpha, half covered at full alpha.
  uint32_t pixels[4] = {0xffff8000u, 0xffff8000u, 0xffff8000u, 0xffff8000u};
  const uint32_t object[4] = {0, 0, 0x80808080u, 0x80808080u};
  const uint8_t coverage[4] = {0, 255, 255, 128};
  composite_alpha({pixels, 4, 1, 4}, object, coverage, {0, 0, 4, 1});
  const uint32_t expected[4] = {0xffff8000u, 0xffff8000u, 0x80804000u, 0xffff8000u};
  for (int i = 0; i < 4; ++i) {
    EXPECT_LE(max_diff(pixels[i], expected[i]), 1) << i << std::hex << " got 0x" << pixels[i];
  }
}

}  // namespace
}  // namespace vantorel::player::stage
