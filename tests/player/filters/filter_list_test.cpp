// A filter list over a layer: the reach it adds to an object's bounds, the work cap, and a
// layer filtered around what was drawn and inside the stage's area.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/render/filters/filter_list.h"
#include "player/render/filters/layer_filters.h"

namespace vantorel::player::render::filters {
namespace {

BlurFilter blur(double x, double y, int passes = 1) { return {x, y, passes}; }

ShadowFilter glow(double b, bool inner = false) {
  ShadowFilter g;
  g.color = {0, 0, 255, 255};
  g.blur = blur(b, b);
  g.inner = inner;
  return g;
}

ShadowFilter shadow_to(double angle, double distance) {
  ShadowFilter d;
  d.blur = blur(4, 4);
  d.angle = angle;
  d.distance = distance;
  return d;
}

BevelFilter bevel(double b, double distance) {
  BevelFilter v;
  v.blur = blur(b, b);
  v.distance = distance;
  v.kind = BevelKind::Inner;
  return v;
}

ConvolutionFilter convolution(uint8_t mx, uint8_t my) {
  ConvolutionFilter c;
  c.matrix_x = mx, c.matrix_y = my;
  c.matrix.assign(size_t{mx} * my, 1.0f);
  return c;
}

ShadowFilter gradient_glow() {
  ShadowFilter g;
  g.gradient = GradientStops{};
  return g;
}

TEST(FilterReach, AddsUpInOrder) {
  struct Case {
    const char* what;
    std::vector<Filter> filters;
    float scale;
    FilterReach want;
  };
  const Case cases[] = {
      {"none", {}, 1, {0, 0, 0, 0}},
      {"blur 6 x 2, 3 passes", {blur(6, 2, 3)}, 1, {9, 3, 9, 3}},
      {"blur then glow", {blur(30, 30), glow(30)}, 1, {30, 30, 30, 30}},
      // An inner glow needs the outside of the shape as far as its blur reaches.
      {"inner glow", {glow(30, true)}, 1, {15, 15, 15, 15}},
      // Blur widths grow as (blur - 1) * scale + 1 (4 -> 7), distances with the scale.
      {"shadow right, scaled", {shadow_to(0, 3)}, 2, {3, 3, 9, 3}},
      {"shadow up-left", {shadow_to(M_PI * 1.25, std::sqrt(8.0))}, 1, {4, 4, 2, 2}},
      {"colour matrix", {ColorMatrixFilter{}}, 1, {0, 0, 0, 0}},
      // Even an inner bevel reads its blurred alpha that far out on both sides.
      {"inner bevel", {bevel(4, 3)}, 1, {5, 2, 5, 2}},
      {"gradient glow without blur", {gradient_glow()}, 1, {0, 0, 0, 0}},
      {"convolution 3 x 5", {convolution(3, 5)}, 1, {1, 2, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FilterReach r = filter_reach(c.filters, c.scale);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
}

TEST(FilteredShift, PutsTheBitmapCornerOnAWholePixel) {
  // Flash's bitmap starts its margin (a blur's width on every side) before the object's
  // corner and sits on the nearest whole pixel, halves away from zero: so a corner at a half
  // pixel goes up or down with the margin.
  struct Case {
    const char* what;
    std::vector<Filter> filters;
    float x0, y0;
    float dx, dy;
  };
  const Case cases[] = {
      {"no margin", {ColorMatrixFilter{}}, 37.05f, 8.95f, -0.05f, 0.05f},
      {"half up inside the margin", {glow(20)}, 87.5f, 305.5f, 0.5f, 0.5f},
      {"half down past zero", {blur(30, 30), glow(30)}, 105.5f, 40.5f, 0.5f, -0.5f},
      {"already whole", {blur(4, 4)}, 12, -3, 0, 0},
      {"not a number", {blur(4, 4)}, std::nanf(""), 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Point d = filtered_shift(c.x0, c.y0, c.filters, 1);
    EXPECT_NEAR(d.x, c.dx, 1e-4);
    EXPECT_NEAR(d.y, c.dy, 1e-4);
  }
  // The margin: a blur's width a side, two passes half as much again, a shadow its offset.
  const FilterReach m = filter_margin(std::vector<Filter>{blur(2, 2, 2), shadow_to(0, 3)}, 1);
  EXPECT_EQ(m.left, 3 + 4);
  EXPECT_EQ(m.right, 3 + 4 + 3);
  EXPECT_EQ(m.top, 3 + 4);
}

TEST(FilterReach, HostileAmountsStayBounded) {
  std::vector<Filter> many(100, blur(1e6, 1e6, 255));
  FilterReach r = filter_reach(many, 1);
  EXPECT_EQ(r.left, 127 * 15 * static_cast<int>(kMaxFilters));
  ShadowFilter far = shadow_to(0, 30000);
  EXPECT_LE(filter_reach(std::vector<Filter>{far}, 1000).right, 5000);
}

TEST(ApplyFilters, TooMuchWorkLeavesTheImageAsDrawn) {
  const int w = 256, h = 1024;
  std::vector<uint32_t> img(static_cast<size_t>(w) * h, 0);
  img[h / 2 * w + w / 2] = 0xff000000u;
  const std::vector<uint32_t> before = img;
  std::vector<Filter> heavy(kMaxFilters, blur(255, 255, 15));
  ASSERT_GT(filter_work(heavy, w, h), kMaxFilterWork);
  FilterScratch scratch;
  EXPECT_FALSE(apply_filters({img.data(), w, h, w}, heavy, 1, scratch));
  EXPECT_EQ(img, before);
  // A light list on the same image runs.
  EXPECT_TRUE(apply_filters({img.data(), w, h, w}, std::vector<Filter>{blur(2, 2)}, 1, scratch));
  EXPECT_NE(img, before);
}

TEST(ApplyFilters, EachFilterTakesThePreviousResult) {
  // Blur then a colour matrix that makes alpha opaque: the spread pixels become solid.
  std::vector<uint32_t> img(5 * 5, 0);
  img[12] = 0xff0000ffu;
  ColorMatrixFilter opaque;
  opaque.matrix[18] = 0;
  opaque.matrix[19] = 255;
  FilterScratch scratch;
  ASSERT_TRUE(apply_filters({img.data(), 5, 5, 5}, std::vector<Filter>{blur(2, 2), opaque}, 1,
                            scratch));
  EXPECT_EQ(img[6], 0xff0000ffu);  // a blurred neighbour, made opaque in its own colour
  EXPECT_EQ(img[0], 0xff000000u);  // transparent before: opaque black now
}

TEST(ApplyFilters, GradientGlowAndBevelColourFromTheirRamp) {
  // Ramp: transparent to opaque blue. A glow around a pixel is blue; a bevel beside the
  // angle's side of a run is blue, and nothing else is drawn.
  const GradientStops ramp{{{0, 0, 255, 0}, {0, 0, 255, 255}}, {0, 255}};
  ShadowFilter g;
  g.gradient = ramp;
  g.blur = blur(2, 2);
  g.strength = 9;
  std::vector<uint32_t> img(5 * 5, 0);
  img[12] = 0xff000000u;
  FilterScratch scratch;
  ASSERT_TRUE(apply_filters({img.data(), 5, 5, 5}, std::vector<Filter>{g}, 1, scratch));
  EXPECT_EQ(img[12], 0xff000000u);
  EXPECT_GT(img[11] >> 24, 240u);
  EXPECT_EQ(img[11] & 0xff, img[11] >> 24);  // blue, premultiplied
  EXPECT_EQ(img[11] >> 8 & 0xffff, 0u);

  BevelFilter b;
  b.gradient = ramp;
  b.blur = blur(0, 0);
  b.distance = 1;
  b.kind = BevelKind::Inner;
  std::vector<uint32_t> row(8, 0);
  for (int x = 2; x < 6; ++x) row[x] = 0xff000000u;
  ASSERT_TRUE(apply_filters({row.data(), 8, 1, 8}, std::vector<Filter>{b}, 1, scratch));
  EXPECT_EQ(row[5], 0xff0000ffu);  // the shadow side, inside: the ramp's end
  EXPECT_EQ(row[3], 0xff000080u);  // the middle level: half-transparent blue over the black
  EXPECT_EQ(row[6], 0u);
}

TEST(FilterLayer, DrawnBoundsGrowByTheReachInsideTheArea) {
  const int w = 20, h = 10;
  std::vector<uint32_t> layer(w * h, 0);
  layer[5 * w + 2] = 0xff000000u;  // near the area's left edge
  layer[5 * w + 3] = 0xff000000u;
  const IntRect area{1, 0, 20, 10};
  IntRect b = drawn_bounds({layer.data(), w, h, w}, area);
  EXPECT_EQ(b.x0, 2);
  EXPECT_EQ(b.x1, 4);
  EXPECT_EQ(b.y0, 5);
  EXPECT_EQ(b.y1, 6);
  uint64_t budget = kMaxFrameFilterWork;
  EXPECT_TRUE(filter_layer({layer.data(), w, h, w}, area, std::vector<Filter>{blur(5, 0)}, 1, budget));
  // The grown bounds [1, 6) x [5, 6): 5 pixels, a horizontal and a vertical box and the filter.
  EXPECT_EQ(budget, kMaxFrameFilterWork - 5 * 3);
  EXPECT_EQ(layer[5 * w + 0], 0u);                // outside the area
  EXPECT_EQ(layer[5 * w + 1] >> 24, 102u);        // 2 of 5 pixels
  EXPECT_EQ(layer[5 * w + 5] >> 24, 51u);         // the reach beyond the drawn bounds
  EXPECT_EQ(layer[5 * w + 6], 0u);
  EXPECT_EQ(layer[4 * w + 3], 0u);                // no vertical blur asked for
  EXPECT_TRUE(drawn_bounds({layer.data(), w, h, w}, {0, 0, 0, 0}).empty());
}

TEST(FilterLayer, AFrameSpentBudgetLeavesLaterObjectsUnfiltered) {
  std::vector<uint32_t> layer(8 * 8, 0);
  layer[4 * 8 + 4] = 0xff000000u;
  const std::vector<uint32_t> before = layer;
  const std::vector<Filter> filters{blur(4, 4)};
  uint64_t budget = 10;  // what an earlier object left of the frame's budget
  EXPECT_FALSE(filter_layer({layer.data(), 8, 8, 8}, {0, 0, 8, 8}, filters, 1, budget));
  EXPECT_EQ(layer, before);
  EXPECT_EQ(budget, 10u);
}

}  // namespace
}  // namespace vantorel::player::render::filters
