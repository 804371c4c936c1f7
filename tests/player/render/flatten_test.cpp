// Curve flattening: chords within each quality's tolerance, and Low's equal steps of t.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/render/flatten.h"
#include "player/render/renderer.h"

namespace vantorel::player::render {
namespace {

Point on_quad(Point p0, Point c, Point p1, float t) {
  const float u = 1 - t;
  return {u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y};
}

// The largest distance, sampled, between the curve and the polyline through its points.
float chord_error(Point p0, Point c, Point p1, const std::vector<Point>& points) {
  const size_t n = points.size();
  float worst = 0;
  for (size_t i = 0; i < n; ++i) {
    const Point a = i == 0 ? p0 : points[i - 1], b = points[i];
    for (int k = 1; k < 16; ++k) {
      const float t = (float(i) + float(k) / 16) / float(n);
      const Point q = on_quad(p0, c, p1, t);
      const float dx = b.x - a.x, dy = b.y - a.y;
      const float len = std::hypot(dx, dy);
      const float d = len > 0 ? std::fabs((q.x - a.x) * dy - (q.y - a.y) * dx) / len
                              : std::hypot(q.x - a.x, q.y - a.y);
      worst = std::max(worst, d);
    }
  }
  return worst;
}

TEST(Flatten, ChordsStayWithinEachQualitysTolerance) {
  struct Curve {
    Point p0, c, p1;
  };
  const Curve curves[] = {
      {{0, 0}, {10, 0}, {10, 10}},        // a small rounded corner
      {{0, 0}, {50, 80}, {100, 0}},       // a wide arch
      {{3.3f, 7.1f}, {3.4f, 7.0f}, {3.6f, 7.2f}},  // under a pixel: one step
      {{0, 0}, {400, 0}, {400, 400}},     // large: many steps
  };
  for (RasterQuality q : {RasterQuality::Low, RasterQuality::High, RasterQuality::Best}) {
    const Flattening f = flattening_for(q);
    for (const Curve& c : curves) {
      std::vector<Point> points;
      flatten_quad(c.p0, c.c, c.p1, f, points);
      ASSERT_FALSE(points.empty());
      EXPECT_EQ(points.back().x, c.p1.x);
      EXPECT_EQ(points.back().y, c.p1.y);
      EXPECT_LE(chord_error(c.p0, c.c, c.p1, points), f.tolerance * 1.01f);
    }
  }
}

// Low takes the fewest equal steps of t within its tolerance, whatever their count: the
// points are the curve's at i / n, so each chord's crossing of a row is known exactly.
TEST(Flatten, LowTakesEqualStepsOfTheFewestThatFit) {
  struct Case {
    Point p0, c, p1;
    size_t steps;
  };
  const Case cases[] = {
      {{0, 0}, {10, 0}, {10, 10}, 6},  // |p0 - 2c + p1| = 14.1: sqrt(14.1 / 0.44) = 5.7
      {{0, 0}, {2, 0}, {2, 2}, 3},     // 2.83: three, not rounded up to four
      {{3.3f, 7.1f}, {3.4f, 7.0f}, {3.6f, 7.2f}, 1},  // under a pixel: its chord
  };
  for (const Case& c : cases) {
    std::vector<Point> points;
    flatten_quad(c.p0, c.c, c.p1, flattening_for(RasterQuality::Low), points);
    ASSERT_EQ(points.size(), c.steps) << c.p1.x;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const Point expected = on_quad(c.p0, c.c, c.p1, float(i + 1) / float(c.steps));
      EXPECT_FLOAT_EQ(points[i].x, expected.x);
      EXPECT_FLOAT_EQ(points[i].y, expected.y);
    }
  }
}

}  // namespace
}  // namespace vantorel::player::render
