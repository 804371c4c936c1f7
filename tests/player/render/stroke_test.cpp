// Strokes: the area each cap and join adds, hairlines, closed paths, dots and hostile input.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "player/render/renderer.h"
#include "player/render/stroker.h"
#include "test_image.h"

namespace vantorel::player::render {
namespace {

using testing::TestImage;

constexpr double kPi = std::numbers::pi;

TestImage stroke(const Path& path, const StrokeStyle& style, DrawOptions options = {}, int w = 48,
                 int h = 40) {
  TestImage image(w, h);
  Renderer().stroke(image.canvas(), path, style, SolidPaint{0xffffffff}, options);
  return image;
}

double covered_area(const TestImage& image) {
  double sum = 0;
  for (uint32_t p : image.pixels) sum += (p >> 24) / 255.0;
  return sum;
}

Path polyline(std::initializer_list<Point> points) {
  Path path;
  bool first = true;
  for (Point p : points) {
    if (first) path.move_to(p);
    else path.line_to(p);
    first = false;
  }
  return path;
}

StrokeStyle style_of(float width, Cap cap, Join join = Join::Round, float miter_limit = 3) {
  return {width, cap, cap, join, miter_limit};
}

TEST(Stroke, CapsAndJoinsCoverTheirExactArea) {
  const Path straight = polyline({{10, 10}, {30, 10}});  // 20 long, width 6
  const Path corner = polyline({{10, 10}, {30, 10}, {30, 30}});  // a right angle
  // The corner's two bands overlap in a 3 x 3 square and leave out the outer 3 x 3 square,
  // which a miter fills, a bevel half fills and a round join fills a quarter disc of.
  const double band = 120 + 120 - 9;
  struct Case {
    const char* name;
    const Path& path;
    StrokeStyle style;
    double area;
  };
  const Case cases[] = {
      {"no cap", straight, style_of(6, Cap::None), 120},
      {"square cap", straight, style_of(6, Cap::Square), 26 * 6},
      {"round cap", straight, style_of(6, Cap::Round), 120 + 9 * kPi},
      {"miter join", corner, style_of(6, Cap::None, Join::Miter), band + 9},
      {"bevel join", corner, style_of(6, Cap::None, Join::Bevel), band + 4.5},
      {"round join", corner, style_of(6, Cap::None, Join::Round), band + 9 * kPi / 4},
      // The tip reaches 3 * sqrt(2) from the corner, within even the least limit (1 x width).
      {"a right angle's miter is never cut", corner, style_of(6, Cap::None, Join::Miter, 0.1f),
       band + 9},
  };
  DrawOptions best;  // exact area
  best.quality = RasterQuality::Best;
  for (const Case& c : cases) {
    EXPECT_NEAR(covered_area(stroke(c.path, c.style, best)), c.area, 0.35) << c.name;
  }
}

TEST(Stroke, SharpMitersAreCutOffAtTheLimit) {
  // A V of 43.6 degrees: its miter tip lies 3 / sin(21.8) = 8.08 from the corner. Cut at
  // 6 (1 x width) it loses the triangle beyond: height 2.08, half base 2.08 * tan(21.8).
  const Path v = polyline({{10, 36}, {20, 11}, {30, 36}});
  const double half_angle = std::atan(10.0 / 25);
  const double tip = 3 / std::sin(half_angle);
  const double lost = (tip - 6) * (tip - 6) * std::tan(half_angle);
  const double full = covered_area(stroke(v, style_of(6, Cap::None, Join::Miter, 255)));
  const double cut = covered_area(stroke(v, style_of(6, Cap::None, Join::Miter, 1)));
  EXPECT_NEAR(full - cut, lost, 0.1);
  // A cut miter still reaches past a bevel.
  EXPECT_GT(cut - covered_area(stroke(v, style_of(6, Cap::None, Join::Bevel))), 3);
}

TEST(Stroke, StartAndEndCapsAreIndependent) {
  const Path straight = polyline({{10, 10}, {30, 10}});
  StrokeStyle style = style_of(6, Cap::None);
  style.end_cap = Cap::Square;
  const TestImage image = stroke(straight, style);
  EXPECT_NEAR(covered_area(image), 120 + 18, 0.2);
  EXPECT_EQ(image.at(32, 10) >> 24, 255u);  // the square end reaches x = 33
  EXPECT_EQ(image.at(8, 10) >> 24, 0u);     // the start stops at x = 10
}

TEST(Stroke, ThinLinesAreHairlinesOnePixelWide) {
  const Path line = polyline({{2, 10.5f}, {30, 10.5f}});
  for (float width : {0.0f, 0.4f, 1.0f}) {
    const TestImage image = stroke(line, style_of(width, Cap::None));
    EXPECT_EQ(image.at(15, 10) >> 24, 255u) << width;
    EXPECT_EQ(image.at(15, 9) >> 24, 0u) << width;
    EXPECT_EQ(image.at(15, 11) >> 24, 0u) << width;
  }
  // The width scales with the transform: 2 units at 3x is 6 pixels.
  DrawOptions scaled;
  scaled.transform = Affine::scale(3, 3);
  EXPECT_NEAR(covered_area(stroke(polyline({{4, 4}, {10, 4}}), style_of(2, Cap::None), scaled)),
              18 * 6, 0.2);
}

// Under an uneven scale the pen stretches with the path; pen_x / pen_y undo a scale first.
TEST(Stroke, UnevenScalesStretchThePen) {
  const Path vertical = polyline({{3, 2}, {3, 8}});    // 6 long
  const Path horizontal = polyline({{2, 3}, {8, 3}});  // 6 long
  DrawOptions wide;
  wide.transform = Affine::scale(4, 1);  // x four times, y as it is
  StrokeStyle undone = style_of(2, Cap::None);
  undone.pen_x = 0.25f;  // a pen that ignores the horizontal scale
  struct Case {
    const char* name;
    const Path& path;
    StrokeStyle style;
    double area;
  };
  const Case cases[] = {
      {"vertical: 2 wide by 4", vertical, style_of(2, Cap::None), 8 * 6},
      {"horizontal: 2 tall as it is", horizontal, style_of(2, Cap::None), 24 * 2},
      {"vertical, pen undoing x", vertical, undone, 2 * 6},
      {"horizontal, pen undoing x", horizontal, undone, 24 * 2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(covered_area(stroke(c.path, c.style, wide)), c.area, 0.5) << c.name;
  }
  // A round cap stretches too: an ellipse 8 wide and 2 tall, area pi * 4 * 1.
  const Path dot = polyline({{4, 5}, {4, 5}});
  EXPECT_NEAR(covered_area(stroke(dot, style_of(2, Cap::Round), wide)), kPi * 4, 0.3);
}

TEST(Stroke, ClosedPathsJoinAllRoundAndStayHollow) {
  Path square = polyline({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
  square.close();
  const TestImage image = stroke(square, style_of(4, Cap::Round, Join::Miter));
  EXPECT_NEAR(covered_area(image), 24 * 24 - 16 * 16, 0.2);
  EXPECT_EQ(image.at(20, 20) >> 24, 0u);
  EXPECT_EQ(image.at(8, 8) >> 24, 255u);  // the closing corner is mitred, not capped
}

TEST(Stroke, APointIsADotForRoundAndSquareCaps) {
  Path dot;
  dot.move_to({20, 20});
  dot.line_to({20, 20});
  EXPECT_NEAR(covered_area(stroke(dot, style_of(6, Cap::Round))), 9 * kPi, 0.4);
  EXPECT_NEAR(covered_area(stroke(dot, style_of(6, Cap::Square))), 36, 0.1);
  EXPECT_EQ(covered_area(stroke(dot, style_of(6, Cap::None))), 0);
}

TEST(Stroke, HostileInputIsSkipped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  Path path = polyline({{10, 10}, {nan, 5}, {30, 10}, {inf, inf}});
  path.quad_to({1e30f, -1e30f}, {30, 20});
  EXPECT_GT(covered_area(stroke(path, style_of(2, Cap::None))), 0);
  EXPECT_EQ(covered_area(stroke(polyline({{1, 1}, {20, 20}}), style_of(inf, Cap::Round))), 0);
  EXPECT_EQ(covered_area(stroke(polyline({{1, 1}, {20, 20}}), style_of(nan, Cap::Round))), 0);
  // A pen wider than the canvas covers all of it.
  const TestImage wide = stroke(polyline({{1, 1}, {20, 20}}), style_of(1e9f, Cap::Round));
  EXPECT_NEAR(covered_area(wide), 48 * 40, 0.01);
  // A segment with no move_to starts at the origin.
  Path unanchored;
  unanchored.line_to({20, 0});
  EXPECT_NEAR(covered_area(stroke(unanchored, style_of(2, Cap::None))), 20, 0.1);
}

}  // namespace
}  // namespace vantorel::player::render

namespace vantorel::player::render {
namespace {

// A curve flattened at Low into two chords that turn by 0.12 rad at (5, 0.3): a stroke 40 wide
// reaches, on the outer side of that vertex, the point where the two chords' offsets cross,
// 20 / cos(0.06) from it, as Flash draws a curve's stroke; a round join would stop at 20, and
// a bevel short of it.
TEST(Stroke, InsideAFlattenedCurveTheChordOffsetsMeet) {
  Path path;
  path.move_to({0, 0});
  path.quad_to({5, 0.6f}, {10, 0});
  for (Join join : {Join::Round, Join::Bevel, Join::Miter}) {
    StrokeStyle style;
    style.width = 40;
    style.start_cap = style.end_cap = Cap::None;
    style.join = join;
    LineList lines;
    stroke_path(path, style, {}, flattening_for(RasterQuality::Low), lines);
    float reach = 0;
    for (const Line& l : lines.lines()) {
      for (Point p : {Point{l.x0, l.y0}, Point{l.x1, l.y1}}) {
        if (std::fabs(p.x - 5) < 1) reach = std::max(reach, p.y - 0.3f);
      }
    }
    EXPECT_NEAR(reach, 20 / std::cos(std::atan(0.3 / 5)), 2e-3) << int(join);
  }
}

}  // namespace
}  // namespace vantorel::player::render
