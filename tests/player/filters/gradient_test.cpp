// Gradient glow and gradient bevel: the ramp built from the stops, and the colour each level
// of the glow or bevel takes from it.

#include <gtest/gtest.h>

#include <vector>

#include "player/render/filters/bevel.h"
#include "player/render/filters/gradient_table.h"
#include "player/render/filters/shadow.h"

namespace vantorel::player::render::filters {
namespace {

TEST(GradientTable, InterpolatesStraightColourBetweenStops) {
  const std::vector<Rgba8> colors = {{255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 0}};
  const std::vector<uint8_t> ratios = {64, 128, 255};
  GradientTable t = gradient_table(colors, ratios);
  EXPECT_EQ(t[0], 0xffff0000u);    // before the first stop: its colour
  EXPECT_EQ(t[64], 0xffff0000u);
  EXPECT_EQ(t[96], 0xff800080u);   // half way from red to blue
  EXPECT_EQ(t[128], 0xff0000ffu);
  EXPECT_EQ(t[255], 0u);           // blue at alpha 0
  EXPECT_NEAR(double(t[192] >> 24), 127, 1);  // alpha halved on the way, colour premultiplied
  EXPECT_EQ(t[192] & 0xff, t[192] >> 24);
  EXPECT_EQ(gradient_table({}, {})[100], 0u);
  // Stops at one ratio: no division by an empty span.
  const std::vector<uint8_t> same = {10, 10};
  const std::vector<Rgba8> two = {{0, 255, 0, 255}, {0, 0, 0, 255}};
  EXPECT_EQ(gradient_table(two, same)[200], 0xff000000u);
}

GradientTable ramp_to(uint32_t color) {
  // Transparent at level 0 to `color` (opaque, premultiplied = straight) at 255.
  const std::vector<Rgba8> colors = {
      {0, 0, 0, 0},
      {static_cast<uint8_t>(color >> 16), static_cast<uint8_t>(color >> 8),
       static_cast<uint8_t>(color), 255}};
  const std::vector<uint8_t> ratios = {0, 255};
  return gradient_table(colors, ratios);
}

TEST(GradientGlow, EachLevelTakesItsColourFromTheRamp) {
  std::vector<uint32_t> img(5 * 5, 0);
  img[12] = 0xff000000u;
  Shadow s;
  s.blur = blur_size(3, 3, 1);
  s.gradient = ramp_to(0x00ff00u);
  s.strength = 9;  // 28 * 9 = 252: the neighbours come out nearly at the ramp's end
  ShadowScratch scratch;
  shadow({img.data(), 5, 5, 5}, s, scratch);
  EXPECT_EQ(img[12], 0xff000000u);
  EXPECT_EQ(img[11], (*s.gradient)[252]);
  EXPECT_EQ(img[0], 0u);
}

TEST(GradientBevel, LevelsAboveTheMiddleOnTheShadowSide) {
  // An opaque run [3, 9) of a row, offset 2 to the right, no blur: full levels at the edges.
  std::vector<uint32_t> img(12, 0);
  for (int x = 3; x < 9; ++x) img[x] = 0xff000000u;
  Bevel b;
  const std::vector<Rgba8> colors = {{0, 255, 0, 255}, {0, 0, 0, 0}, {255, 0, 0, 255}};
  const std::vector<uint8_t> ratios = {0, 128, 255};
  b.gradient = gradient_table(colors, ratios);
  b.dx = 2;
  b.kind = BevelKind::Full;
  ShadowScratch scratch;
  bevel({img.data(), 12, 1, 12}, b, scratch);
  EXPECT_EQ(img[1], 0xff00ff00u);  // against the angle: level 0, green
  EXPECT_EQ(img[4], 0xff00ff00u);
  EXPECT_EQ(img[5], 0xff000000u);  // level 128 is transparent: the run shows
  EXPECT_EQ(img[7], (*b.gradient)[255]);
  EXPECT_EQ(img[10], (*b.gradient)[255]);
  EXPECT_EQ(img[0], 0u);
}

}  // namespace
}  // namespace vantorel::player::render::filters
