// The bounds of a rectangle through an affine map, which the stage's damage boxes, filter
// areas and work budgets all take.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/render/geometry.h"

namespace vantorel::player::render {
namespace {

TEST(TransformedBounds, HoldsAllFourCornersWhateverTheMap) {
  struct Case {
    const char* name;
    Affine m;
    Box in, expected;
  };
  const Case cases[] = {
      {"identity", {}, {1, 2, 5, 7}, {1, 2, 5, 7}},
      {"scaled and moved", {2, 0, 0, 3, 10, -10}, {1, 2, 5, 7}, {12, -4, 20, 11}},
      // A quarter turn: x' = -y, y' = x.
      {"turned", {0, 1, -1, 0, 0, 0}, {1, 2, 5, 7}, {-7, 1, -2, 5}},
      {"mirrored", {-1, 0, 0, -1, 0, 0}, {1, 2, 5, 7}, {-5, -7, -1, -2}},
      // Sheared: the corners (0, 4) and (4, 0) reach furthest along x.
      {"sheared", {1, 0, 1, 1, 0, 0}, {0, 0, 4, 4}, {0, 0, 8, 4}},
      {"rectangle given backwards", {}, {5, 7, 1, 2}, {1, 2, 5, 7}},
  };
  for (const Case& c : cases) {
    const Box b = transformed_bounds(c.m, c.in.x0, c.in.y0, c.in.x1, c.in.y1);
    EXPECT_FLOAT_EQ(b.x0, c.expected.x0) << c.name;
    EXPECT_FLOAT_EQ(b.y0, c.expected.y0) << c.name;
    EXPECT_FLOAT_EQ(b.x1, c.expected.x1) << c.name;
    EXPECT_FLOAT_EQ(b.y1, c.expected.y1) << c.name;
  }
}

// Callers tell a box they cannot trust by its NaN: a map that makes every corner NaN must
// give one, not a box of the starting values.
TEST(TransformedBounds, ANaNMapGivesANaNBox) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Box b = transformed_bounds({nan, 0, 0, 1, 0, 0}, 0, 0, 10, 10);
  EXPECT_TRUE(std::isnan(b.x0));
  EXPECT_TRUE(std::isnan(b.x1));
  EXPECT_FLOAT_EQ(b.y0, 0);
  EXPECT_FLOAT_EQ(b.y1, 10);
}

}  // namespace
}  // namespace vantorel::player::render
