// Shapes and morphs as the rasterizer gets them: layer-local style numbers, damaged indices
// dropped, stroke paths joined and closed, morphs interpolated edge by edge.

#include <gtest/gtest.h>

#include "player/stage/morph.h"
#include "player/stage/shape_geometry.h"
#include "player/stage/stage.h"
#include "tests/player/stage/fixtures.h"

namespace vantorel::player::stage {
namespace {

using namespace fixtures;

swf::Edge line_edge(int x0, int y0, int x1, int y1, uint32_t f0, uint32_t f1, uint32_t line) {
  swf::Edge e;
  e.from = {Twips(x0), Twips(y0)};
  e.to = e.control = {Twips(x1), Twips(y1)};
  e.fill0 = f0;
  e.fill1 = f1;
  e.line = line;
  return e;
}

TEST(ShapeGeometry, StylesAreNumberedWithinTheirLayer) {
  swf::Shape s;
  s.fills = {swf::FillStyle::solid(rgb(1, 0, 0)), swf::FillStyle::solid(rgb(2, 0, 0)),
             swf::FillStyle::solid(rgb(3, 0, 0))};
  s.lines = {swf::LineStyle{}, swf::LineStyle{}};
  const uint32_t none = swf::kNoStyle;
  s.edges = {
      line_edge(0, 0, 10, 0, none, 0, none),    // layer 0: fill 1 on the right
      line_edge(10, 0, 10, 10, 0, 0, none),     // same style both sides: dropped
      line_edge(0, 0, 0, 10, 2, none, 1),       // index of the next layer: dropped as a fill
      line_edge(0, 0, 5, 5, 2, 1, 1),           // layer 1: fills 2 and 1 become 2 and 0 there
      line_edge(5, 5, 9, 9, 99, none, 77),      // out of range everywhere
  };
  s.layers = {{0, 2, 0, 1, 0, 3}, {2, 3, 1, 2, 3, 5}};
  ShapeGeometry g = build_geometry(s);
  ASSERT_EQ(g.layers.size(), 2u);
  const auto& l0 = g.layers[0];
  EXPECT_EQ(l0.fills_begin, 0u);
  EXPECT_EQ(l0.fill_count, 2u);
  ASSERT_EQ(l0.fill_edges.size(), 1u);
  EXPECT_EQ(l0.fill_edges[0].fill0, 0);
  EXPECT_EQ(l0.fill_edges[0].fill1, 1);
  EXPECT_TRUE(l0.strokes.empty());  // line 1 belongs to layer 1
  const auto& l1 = g.layers[1];
  EXPECT_EQ(l1.fills_begin, 2u);
  ASSERT_EQ(l1.fill_edges.size(), 1u);
  EXPECT_EQ(l1.fill_edges[0].fill0, 1);
  EXPECT_EQ(l1.fill_edges[0].fill1, 0);
  ASSERT_EQ(l1.strokes.size(), 1u);
  EXPECT_EQ(l1.strokes[0].line, 1u);

  // Layer ranges beyond the arrays are clamped, not followed.
  s.layers = {{0, 50, 0, 50, 0, 500}};
  g = build_geometry(s);
  EXPECT_EQ(g.layers[0].fill_count, 3u);
}

TEST(ShapeGeometry, StrokePathsJoinAndClose) {
  swf::Shape s;
  s.lines = {swf::LineStyle{}, swf::LineStyle{}};
  s.lines[1].no_close = true;
  const uint32_t none = swf::kNoStyle;
  // Line 0: a closed triangle, then a separate open stroke. Line 1: a closed square that asks
  // for open ends.
  s.edges = {line_edge(0, 0, 10, 0, none, none, 0), line_edge(10, 0, 5, 8, none, none, 0),
             line_edge(5, 8, 0, 0, none, none, 0),  line_edge(20, 0, 30, 0, none, none, 0),
             line_edge(0, 0, 1, 0, none, none, 1),  line_edge(1, 0, 1, 1, none, none, 1),
             line_edge(1, 1, 0, 0, none, none, 1)};
  s.layers = {{0, 0, 0, 2, 0, 7}};
  ShapeGeometry g = build_geometry(s);
  ASSERT_EQ(g.layers[0].strokes.size(), 2u);
  const auto& p0 = g.layers[0].strokes[0].path.subpaths();
  ASSERT_EQ(p0.size(), 2u);
  EXPECT_EQ(p0[0].segments.size(), 3u);
  EXPECT_TRUE(p0[0].closed);
  EXPECT_FALSE(p0[1].closed);
  EXPECT_EQ(p0[1].start.x, 20.0f);
  const auto& p1 = g.layers[0].strokes[1].path.subpaths();
  ASSERT_EQ(p1.size(), 1u);
  EXPECT_FALSE(p1[0].closed);
}

TEST(Morph, InterpolatesEdgesAndStylesByRatio) {
  swf::DefineMorphShape m;
  m.start_fills = {swf::FillStyle::solid(rgb(0, 0, 0, 0))};
  m.end_fills = {swf::FillStyle::solid(rgb(200, 100, 50, 255))};
  swf::LineStyle a, b;
  a.width = 20;
  b.width = 100;
  m.start_lines = {a};
  m.end_lines = {b};
  swf::Edge straight = line_edge(0, 0, 100, 0, swf::kNoStyle, 0, 0);
  swf::Edge curve = straight;
  curve.to = {Twips(200), Twips(0)};
  curve.control = {Twips(100), Twips(100)};
  curve.curved = true;
  m.start_edges = {straight};
  m.end_edges = {curve};

  swf::Shape half = interpolate_morph(m, 32768);
  ASSERT_EQ(half.edges.size(), 1u);
  EXPECT_EQ(half.edges[0].to.x.value, 150);
  EXPECT_TRUE(half.edges[0].curved);
  // The straight start edge bends from its midpoint (50, 0), not from its end.
  EXPECT_EQ(half.edges[0].control.x.value, 75);
  EXPECT_EQ(half.edges[0].control.y.value, 50);
  EXPECT_EQ(half.fills[0].color, rgb(100, 50, 25, 127));  // 127.5 truncates, as in Flash
  EXPECT_EQ(half.lines[0].width, 60);

  swf::Shape start = interpolate_morph(m, 0), end = interpolate_morph(m, 65535);
  EXPECT_EQ(start.edges[0].to, straight.to);
  EXPECT_FALSE(start.edges[0].curved && start.edges[0].control.y.value != 0);
  EXPECT_EQ(end.edges[0].to, curve.to);
  EXPECT_EQ(end.edges[0].control, curve.control);
  EXPECT_EQ(end.fills[0].color, m.end_fills[0].color);

  // Mismatched counts (a damaged morph) use the pairs there are.
  m.end_edges.clear();
  EXPECT_TRUE(interpolate_morph(m, 100).edges.empty());
}

}  // namespace
}  // namespace vantorel::player::stage

namespace vantorel::player::stage {
namespace {

// The stage is fitted by its size in whole pixels: one of 101.3 x 25.3 px drawn on 101 x 25
// pixels stays at one pixel a pixel, its corner (x_min, y_min) on the top left, rather than
// shrinking by a percent and shifting every edge across a pixel centre.
TEST(ShowAll, FitsTheStageByItsWholePixels) {
  struct Case {
    int x_min, y_min, x_max, y_max;  // twips
    int width, height;               // device pixels
    float scale, tx, ty;
  };
  const Case cases[] = {
      {0, 0, 11000, 8000, 550, 400, 0.05f, 0, 0},
      {-13, -13, 2013, 493, 101, 25, 0.05f, 0.65f, 0.65f},
      {0, 0, 11000, 8000, 1100, 800, 0.1f, 0, 0},
      {0, 0, 11000, 8000, 1100, 400, 0.05f, 275, 0},  // letterboxed left and right
      {10, 0, 2025, 1000, 100, 50, 0.05f, -0.5f, 0},  // 100.75 px: one to one at 100
  };
  for (const Case& c : cases) {
    const swf::Rect stage{Twips(c.x_min), Twips(c.x_max), Twips(c.y_min), Twips(c.y_max)};
    const render::Affine m = show_all(stage, c.width, c.height);
    EXPECT_FLOAT_EQ(m.a, c.scale) << c.width << "x" << c.height;
    EXPECT_FLOAT_EQ(m.d, c.scale);
    EXPECT_NEAR(m.tx, c.tx, 1e-4);
    EXPECT_NEAR(m.ty, c.ty, 1e-4);
  }
}

}  // namespace
}  // namespace vantorel::player::stage
