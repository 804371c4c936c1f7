// A clip's drawing as the drawing API builds it: fills closed the way Flash closes them, each
// fill a layer over the ones before, and the edges every drawing of a stage keeps bounded.
#include <gtest/gtest.h>

#include "player/stage/drawing.h"

namespace vantorel::player::stage {
namespace {

swf::Point px(int x, int y) { return {Twips(x * 20), Twips(y * 20)}; }

swf::LineStyle line() {
  swf::LineStyle l;
  l.width = 40;
  return l;
}

TEST(Drawing, AnOpenFillIsDrawnClosedWithTheCurrentLine) {
  Drawing d;
  d.line_style(line());
  d.begin_fill(swf::FillStyle::solid({255, 0, 0, 255}), nullptr);
  d.move_to(px(0, 0));
  d.line_to(px(10, 0));
  d.line_to(px(10, 10));
  // No endFill yet: the geometry closes the fill back to (0, 0), and strokes that side.
  const ShapeGeometry& open = d.geometry();
  ASSERT_EQ(open.layers.size(), 1u);
  EXPECT_EQ(open.layers[0].fill_edges.size(), 3u);
  ASSERT_EQ(open.layers[0].strokes.size(), 1u);
  ASSERT_EQ(open.layers[0].strokes[0].path.subpaths().size(), 1u);
  EXPECT_TRUE(open.layers[0].strokes[0].path.subpaths()[0].closed);
  // endFill makes the same closing edge for good; a later fill is a layer of its own.
  d.end_fill();
  d.begin_fill(swf::FillStyle::solid({0, 0, 255, 255}), nullptr);
  d.move_to(px(20, 0));
  d.line_to(px(30, 0));
  d.line_to(px(30, 10));
  d.end_fill();
  const ShapeGeometry& g = d.geometry();
  ASSERT_GE(g.layers.size(), 2u);
  EXPECT_EQ(g.layers[0].fill_edges.size(), 3u);
  EXPECT_EQ(g.layers[1].fill_edges.size(), 3u);
  for (size_t i = 2; i < g.layers.size(); ++i) EXPECT_TRUE(g.layers[i].fill_edges.empty());
  EXPECT_EQ(g.x1, 30 * 20);
  // Moving without a line or fill draws nothing.
  Drawing empty;
  empty.move_to(px(5, 5));
  empty.line_to(px(6, 6));
  EXPECT_TRUE(empty.empty());
}

TEST(Drawing, EdgesAreBoundedPerDrawingAndPerStage) {
  DrawingBudget budget;
  budget.max_edges = 1000;
  Drawing a(&budget), b(&budget);
  a.line_style(line());
  for (int i = 0; i < 800; ++i) a.line_to(px(i % 7, i % 5));
  b.line_style(line());
  for (int i = 0; i < 800; ++i) b.line_to(px(i % 3, i % 2));
  EXPECT_EQ(budget.edges, 1000u);
  // A copy past the budget comes out empty; clearing gives the edges back.
  Drawing copy(a);
  EXPECT_TRUE(copy.empty());
  b.clear();
  EXPECT_EQ(budget.edges, 800u);
  Drawing c(&budget);
  c.line_style(line());
  for (int i = 0; i < 100; ++i) c.line_to(px(i % 2, 1));
  {
    Drawing kept(c);  // 900 + 100 fits
    EXPECT_FALSE(kept.empty());
    EXPECT_EQ(budget.edges, 1000u);
  }
  EXPECT_EQ(budget.edges, 900u);
  // One drawing alone keeps at most its own cap.
  DrawingBudget roomy;
  Drawing big(&roomy);
  big.line_style(line());
  for (size_t i = 0; i < Drawing::kMaxEdges + 10; ++i) big.line_to(px(int(i % 2), 0));
  EXPECT_EQ(roomy.edges, Drawing::kMaxEdges);
}

}  // namespace
}  // namespace vantorel::player::stage
