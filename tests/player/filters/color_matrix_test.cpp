// The colour matrix over straight colour: known matrices on premultiplied pixels.

#include <gtest/gtest.h>

#include "player/render/filters/color_matrix.h"

namespace vantorel::player::render::filters {
namespace {

// Four rows of five, giving red, green, blue and alpha. The fifth number of a row is an offset on
// the 0 to 255 scale.
constexpr float kIdentity[20] = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

TEST(ColorMatrix, IdentityKeepsPremultipliedPixels) {
  // Dividing by alpha and multiplying back must lose nothing, even at alpha 1.
  for (uint32_t p : {0u, 0xff123456u, 0x80402010u, 0x01010000u, 0x7f7f7f7fu}) {
    EXPECT_EQ(color_matrix_pixel(p, kIdentity), p) << std::hex << p;
  }
}

// Pixels are premultiplied, with alpha in the top byte, on both sides.
struct Case {
  const char* what;
  float m[20];
  uint32_t in, out;
};

TEST(ColorMatrix, KnownMatrices) {
  // In "clamped", red 2 * 192 = 384 stops at 255 and green 16 - 300 stops at 0. In "alpha halved",
  // 127.5 rounds to 128, and green 128 is premultiplied to 64.
  const Case cases[] = {
      {"red to blue", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0},
       0xffff0000u, 0xff0000ffu},
      // On straight colour: half-transparent red stays full red, premultiplied again.
      {"invert", {-1, 0, 0, 0, 255, 0, -1, 0, 0, 255, 0, 0, -1, 0, 255, 0, 0, 0, 1, 0},
       0x80800000u, 0x80008080u},
      {"grey", {0.25f, 0.5f, 0.25f, 0, 0, 0.25f, 0.5f, 0.25f, 0, 0, 0.25f, 0.5f, 0.25f, 0, 0,
                0, 0, 0, 1, 0},
       0xff00ff00u, 0xff808080u},
      {"clamped", {2, 0, 0, 0, 0, 0, 1, 0, 0, -300, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0},
       0xffc01020u, 0xffff0020u},
      // An alpha offset makes transparent pixels show, in the colour offsets.
      {"alpha offset", {1, 0, 0, 0, 10, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 255},
       0x00000000u, 0xff0a0000u},
      {"alpha halved", {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0},
       0xffff8000u, 0x80804000u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(color_matrix_pixel(c.in, c.m), c.out) << std::hex << color_matrix_pixel(c.in, c.m);
  }
}

TEST(ColorMatrix, AppliesToEveryPixelOfItsView) {
  uint32_t buf[6] = {0xffff0000u, 0xffff0000u, 0x12345678u, 0xffff0000u, 0xffff0000u, 0x12345678u};
  const float swap[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  // The view is two pixels wide in rows of three, so indices 2 and 5 lie outside it and must keep
  // their value.
  color_matrix({buf, 2, 2, 3}, swap);
  for (int i : {0, 1, 3, 4}) EXPECT_EQ(buf[i], 0xff0000ffu);
  EXPECT_EQ(buf[2], 0x12345678u);
  EXPECT_EQ(buf[5], 0x12345678u);
}

}  // namespace
}  // namespace vantorel::player::render::filters
