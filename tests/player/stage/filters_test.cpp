// Filters: the stored list read (including kinds that are skipped), and their effect on a
// small layer.

#include <gtest/gtest.h>

#include <cstring>

#include "player/stage/filters.h"

namespace vantorel::player::stage {
namespace {

void put_fixed16(std::vector<uint8_t>& b, double v) {
  auto raw = static_cast<int32_t>(v * 65536);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(raw >> (8 * i)));
}
void put_float(std::vector<uint8_t>& b, float v) {
  uint32_t raw;
  std::memcpy(&raw, &v, 4);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(raw >> (8 * i)));
}

TEST(Filters, ReadsTheListAndSkipsKindsNotDrawn) {
  std::vector<uint8_t> b = {4};
  b.push_back(3);  // bevel: skipped, but the reader must step over it exactly
  b.insert(b.end(), {1, 2, 3, 4, 5, 6, 7, 8});
  put_fixed16(b, 4);
  put_fixed16(b, 4);
  put_fixed16(b, 0.5);
  put_fixed16(b, 3);
  b.insert(b.end(), {0x00, 0x01, 0x21});  // strength 1.0, flags
  b.push_back(1);  // blur 6 x 2, 3 passes
  put_fixed16(b, 6);
  put_fixed16(b, 2);
  b.push_back(3 << 3);
  b.push_back(2);  // glow, red, inner, knockout, 2 passes
  b.insert(b.end(), {255, 0, 0, 255});
  put_fixed16(b, 5);
  put_fixed16(b, 5);
  b.insert(b.end(), {0x00, 0x02, 0x80 | 0x40 | 2});
  b.push_back(6);  // colour matrix: identity
  for (int i = 0; i < 20; ++i) put_float(b, i % 6 == 0 ? 1.0f : 0.0f);

  auto filters = read_filters(b);
  ASSERT_EQ(filters.size(), 3u);
  auto* blur = std::get_if<BlurFilter>(&filters[0]);
  ASSERT_TRUE(blur);
  EXPECT_FLOAT_EQ(blur->blur_x, 6);
  EXPECT_FLOAT_EQ(blur->blur_y, 2);
  EXPECT_EQ(blur->passes, 3);
  auto* glow = std::get_if<GlowFilter>(&filters[1]);
  ASSERT_TRUE(glow);
  EXPECT_EQ(glow->color, (swf::Rgba{255, 0, 0, 255}));
  EXPECT_FLOAT_EQ(glow->strength, 2);
  EXPECT_TRUE(glow->inner);
  EXPECT_TRUE(glow->knockout);
  EXPECT_EQ(glow->blur.passes, 2);
  EXPECT_TRUE(std::holds_alternative<ColorMatrixFilter>(filters[2]));

  // Cut anywhere, the list yields the filters before the cut and nothing else.
  for (size_t n = 0; n < b.size(); ++n) {
    auto part = read_filters(std::span<const uint8_t>(b.data(), n));
    EXPECT_LE(part.size(), 3u);
  }
  EXPECT_TRUE(read_filters(std::vector<uint8_t>{1, 99}).empty());  // an unknown kind stops
}

TEST(Filters, ColorMatrixBlurAndGlowOnALayer) {
  const int w = 9, h = 9;
  std::vector<uint32_t> layer(w * h, 0);
  layer[4 * w + 4] = 0xffff0000u;  // one red pixel in the middle

  ColorMatrixFilter swap{};  // red -> blue, alpha kept
  swap.m[2 * 5 + 0] = 1;
  swap.m[3 * 5 + 3] = 1;
  auto cm = layer;
  apply_filters({swap}, cm, w, h, 1);
  EXPECT_EQ(cm[4 * w + 4], 0xff0000ffu);
  EXPECT_EQ(cm[0], 0u);

  BlurFilter b{3, 3, 1};
  auto blurred = layer;
  apply_filters({b}, blurred, w, h, 1);
  // A 3x3 box spreads the pixel evenly over its neighbours.
  EXPECT_NEAR(double(blurred[4 * w + 4] >> 24), 255.0 / 9, 1);
  EXPECT_EQ(blurred[3 * w + 3] >> 24, blurred[4 * w + 4] >> 24);
  EXPECT_EQ(blurred[2 * w + 2], 0u);
  // The stage's scale widens the box.
  auto wide = layer;
  apply_filters({b}, wide, w, h, 2);
  EXPECT_NE(wide[2 * w + 2], 0u);

  GlowFilter g;
  g.color = {0, 255, 0, 255};
  g.blur = {3, 3, 1};
  auto glowing = layer;
  apply_filters({g}, glowing, w, h, 1);
  EXPECT_EQ(glowing[4 * w + 4], 0xffff0000u);               // the object stays on top
  EXPECT_EQ((glowing[4 * w + 3] >> 8) & 0xff, glowing[4 * w + 3] >> 24);  // green glow beside it
  EXPECT_GT(glowing[4 * w + 3] >> 24, 0u);
  g.distance = 2;  // a drop shadow two pixels to the right (angle 0)
  auto shadow = layer;
  apply_filters({g}, shadow, w, h, 1);
  EXPECT_GT(shadow[4 * w + 6] >> 24, shadow[4 * w + 2] >> 24);
}

}  // namespace
}  // namespace vantorel::player::stage
