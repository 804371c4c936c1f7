// Masks: the union of shapes drawn into one, and content drawn through it.

#include <gtest/gtest.h>

#include <vector>

#include "player/render/renderer.h"
#include "test_image.h"

namespace vantorel::player::render {
namespace {

using testing::TestImage;

std::vector<Edge> rect(float x0, float y0, float x1, float y1, uint16_t left = 0, uint16_t right = 1) {
  return {Edge::line({x0, y0}, {x1, y0}, left, right), Edge::line({x1, y0}, {x1, y1}, left, right),
          Edge::line({x1, y1}, {x0, y1}, left, right), Edge::line({x0, y1}, {x0, y0}, left, right)};
}

Mask make_mask(int w, int h) { return std::move(Mask::create(w, h).value()); }

TEST(Mask, IsTheUnionOfTheShapesDrawnIntoIt) {
  Mask mask = make_mask(16, 8);
  Renderer renderer;
  renderer.fill_mask(mask, rect(0, 0, 8.5f, 8), {});
  renderer.fill_mask(mask, rect(8.5f, 0, 16, 4), {});
  EXPECT_EQ(mask.at(2, 2), 255);
  EXPECT_EQ(mask.at(12, 2), 255);
  EXPECT_EQ(mask.at(12, 6), 0);
  // Pixel 8 is half covered by each: at High their samples together cover it all, no seam.
  EXPECT_EQ(mask.at(8, 2), 255);
  EXPECT_EQ(mask.at(8, 6), 128);
  // A stroke adds to it too.
  Path line;
  line.move_to({10, 6.5f});
  line.line_to({14, 6.5f});
  renderer.stroke_mask(mask, line, {1, Cap::None, Cap::None, Join::Round, 3}, {});
  EXPECT_EQ(mask.at(12, 6), 255);
}

TEST(Mask, CoversEveryFillStyleOfAShapeWithoutSeams) {
  // Two styles meeting along x = 4.5 (an edge with a style on each side), the outline given
  // with the styles on either side.
  std::vector<Edge> edges = {Edge::line({4.5f, 0}, {4.5f, 8}, 2, 1)};
  for (const Edge& e : rect(0, 0, 4.5f, 8, 0, 1)) {
    if (e.from.x != 4.5f || e.to.x != 4.5f) edges.push_back(e);
  }
  for (const Edge& e : rect(4.5f, 0, 8, 8, 2, 0)) {
    if (e.from.x != 4.5f || e.to.x != 4.5f) edges.push_back(e);
  }
  Mask mask = make_mask(8, 8);
  Renderer().fill_mask(mask, edges, {});
  for (int x = 0; x < 8; ++x) EXPECT_EQ(mask.at(x, 3), 255) << x;
}

TEST(Mask, ScalesTheCoverageOfWhatIsDrawnThroughIt) {
  Mask mask = make_mask(8, 8);
  Renderer renderer;
  renderer.fill_mask(mask, rect(2, 0, 6.5f, 8), {});
  TestImage image(8, 8);
  DrawOptions through;
  through.mask = &mask;
  const Paint paints[] = {SolidPaint{0xffffffff}};
  renderer.fill(image.canvas(), rect(0, 0, 8, 4.5f), paints, through);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(int(image.at(x, 1) >> 24), mask.at(x, 1)) << x;
    EXPECT_NEAR(int(image.at(x, 4) >> 24), mask.at(x, 4) / 2, 1) << x;
    EXPECT_EQ(image.at(x, 6), 0u) << x;
  }
  // A mask smaller than the canvas: nothing is drawn beyond it.
  Mask small = make_mask(4, 4);
  renderer.fill_mask(small, rect(0, 0, 8, 8), {});
  TestImage clipped(8, 8);
  through.mask = &small;
  renderer.fill(clipped.canvas(), rect(0, 0, 8, 8), paints, through);
  EXPECT_EQ(clipped.at(3, 3) >> 24, 255u);
  EXPECT_EQ(clipped.at(5, 5), 0u);
}

// At High a pixel drawn through a mask counts the samples inside both, as Flash combines them:
// a shape ending on its mask's edge keeps that edge's half pixel, and one beside the mask's
// edge shows nothing, where multiplying the two coverages would give a quarter either way.
TEST(Mask, AtHighCountsTheSamplesInsideBothTheShapeAndTheMask) {
  struct Case {
    const char* name;
    std::vector<Edge> mask, shape;
    RasterQuality quality;
    int expected;  // the alpha of pixel (6, 4), drawn in opaque white
  };
  const Case cases[] = {
      {"ends on the mask's edge", rect(2, 0, 6.5f, 8), rect(0, 0, 6.5f, 8), RasterQuality::High, 128},
      {"beside the mask's edge", rect(2, 0, 6.5f, 8), rect(6.5f, 0, 8, 8), RasterQuality::High, 0},
      {"crossing it", rect(0, 0, 6.5f, 8), rect(0, 0, 8, 4.5f), RasterQuality::High, 64},
      {"inside it", rect(0, 0, 8, 8), rect(6.25f, 0, 8, 8), RasterQuality::High, 191},
      // Best keeps exact areas, and multiplies them.
      {"beside it at Best", rect(2, 0, 6.5f, 8), rect(6.5f, 0, 8, 8), RasterQuality::Best, 64},
  };
  for (const Case& c : cases) {
    Renderer renderer;
    Mask mask = make_mask(8, 8);
    DrawOptions options;
    options.quality = c.quality;
    renderer.fill_mask(mask, c.mask, options);
    TestImage image(8, 8);
    options.mask = &mask;
    const Paint paints[] = {SolidPaint{0xffffffff}};
    renderer.fill(image.canvas(), c.shape, paints, options);
    EXPECT_NEAR(int(image.at(6, 4) >> 24), c.expected, 1) << c.name;
  }
}

// A mask drawn into at Low as well as at High keeps only its values, and what is drawn through
// it at High is multiplied by them; so does content drawn at High through a Low mask.
TEST(Mask, DrawnAtOtherQualitiesItsValuesHold) {
  Renderer renderer;
  DrawOptions high, low;
  low.quality = RasterQuality::Low;
  Mask mixed = make_mask(8, 8);
  renderer.fill_mask(mixed, rect(2, 0, 6.5f, 8), high);
  EXPECT_TRUE(mixed.has_samples());
  renderer.fill_mask(mixed, rect(0, 6, 8, 8), low);
  EXPECT_FALSE(mixed.has_samples());
  EXPECT_EQ(mixed.at(6, 4), 128);
  TestImage image(8, 8);
  high.mask = &mixed;
  const Paint paints[] = {SolidPaint{0xffffffff}};
  renderer.fill(image.canvas(), rect(6.5f, 0, 8, 8), paints, high);
  EXPECT_NEAR(int(image.at(6, 4) >> 24), 64, 1);
  // Cleared, it starts afresh.
  mixed.clear();
  renderer.fill_mask(mixed, rect(2, 0, 6.5f, 8), DrawOptions{});
  EXPECT_TRUE(mixed.has_samples());
}

TEST(Mask, RejectsSizesNoCanvasHas) {
  EXPECT_FALSE(Mask::create(-1, 4));
  EXPECT_FALSE(Mask::create(4, 100000));
  EXPECT_TRUE(Mask::create(0, 0));
}

}  // namespace
}  // namespace vantorel::player::render
