// Fills through the public entry point: exact coverage of simple shapes, two-sided edges and
// styles, clipping, and geometry a hostile movie could send.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "player/render/renderer.h"
#include "test_image.h"

namespace vantorel::player::render {
namespace {

using testing::TestImage;

constexpr uint32_t kWhite = 0xffffffff;

// A closed polygon of lines with style on the right (fill1), as a SWF shape stores it.
std::vector<Edge> polygon(std::initializer_list<Point> points, uint16_t style = 1) {
  std::vector<Edge> edges;
  const std::vector<Point> p(points);
  for (size_t i = 0; i < p.size(); ++i) edges.push_back(Edge::line(p[i], p[(i + 1) % p.size()], 0, style));
  return edges;
}

std::vector<Edge> rect(float x0, float y0, float x1, float y1, uint16_t style = 1) {
  return polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, style);
}

TestImage draw(const std::vector<Edge>& edges, std::vector<Paint> paints, int w = 8, int h = 8,
               DrawOptions options = {}) {
  TestImage image(w, h);
  Renderer renderer;
  renderer.fill(image.canvas(), edges, paints, options);
  return image;
}

int alpha(const TestImage& image, int x, int y) { return int(image.at(x, y) >> 24); }

struct CoverageCase {
  const char* name;
  std::vector<Edge> edges;
  int x, y;
  int expected;  // alpha, within 1
};

TEST(Fill, AreaCoverageIsExact) {
  const std::vector<CoverageCase> cases = {
      {"inside an aligned rect", rect(2, 2, 6, 5), 3, 3, 255},
      {"outside an aligned rect", rect(2, 2, 6, 5), 6, 3, 0},
      {"below an aligned rect", rect(2, 2, 6, 5), 3, 5, 0},
      {"half a pixel wide", rect(1.5f, 1, 4, 4), 1, 2, 128},
      {"quarter corner", rect(1.5f, 1.5f, 4, 4), 1, 1, 64},
      {"three eighths", rect(1.5f, 1.25f, 4, 4), 1, 1, 96},
      {"thin sliver", rect(3.25f, 0, 3.5f, 8), 3, 4, 64},
      {"diagonal halves a pixel", polygon({{0, 0}, {8, 0}, {0, 8}}), 3, 4, 128},
      {"diagonal leaves the pixel beyond", polygon({{0, 0}, {8, 0}, {0, 8}}), 4, 4, 0},
      {"shallow slope", polygon({{0, 2}, {8, 3}, {8, 8}, {0, 8}}), 4, 2, 112},
      {"four cells a row", polygon({{0, 0}, {8, 2}, {0, 2}}), 4, 1, 223},
      {"counter-clockwise fills too", polygon({{2, 2}, {2, 6}, {6, 6}, {6, 2}}), 3, 3, 255},
  };
  DrawOptions best;
  best.quality = RasterQuality::Best;
  for (const CoverageCase& c : cases) {
    const TestImage image = draw(c.edges, {SolidPaint{kWhite}}, 8, 8, best);
    EXPECT_NEAR(alpha(image, c.x, c.y), c.expected, 1) << c.name;
  }
}

// High quality counts the samples of a 4 x 4 grid (centres at 1/8, 3/8, 5/8, 7/8 of the pixel
// each way) inside the shape, so an edge between two sample lines moves nothing until it
// passes one.
TEST(Fill, HighQualityCountsSixteenSamples) {
  const std::vector<CoverageCase> cases = {
      {"inside an aligned rect", rect(2, 2, 6, 5), 3, 3, 255},
      {"half a pixel wide", rect(1.5f, 1, 4, 4), 1, 2, 128},
      {"edge short of the first sample", rect(1.9f, 1, 4, 4), 1, 2, 0},
      {"edge just past a sample", rect(1.85f, 1, 4, 4), 1, 2, 64},
      {"three sample columns", rect(1.3f, 1, 4, 4), 1, 2, 191},
      {"three columns by two rows", rect(1.3f, 1.6f, 4, 4), 1, 1, 96},
      {"diagonal takes six of sixteen", polygon({{0, 0}, {8, 0}, {0, 8}}), 3, 4, 96},
      {"counter-clockwise fills too", polygon({{2, 2}, {2, 6}, {6, 6}, {6, 2}}), 3, 3, 255},
  };
  for (const CoverageCase& c : cases) {
    const TestImage image = draw(c.edges, {SolidPaint{kWhite}});
    EXPECT_NEAR(alpha(image, c.x, c.y), c.expected, 1) << c.name;
  }
}

TEST(Fill, LowQualitySamplesPixelCentres) {
  DrawOptions low;
  low.quality = RasterQuality::Low;
  const TestImage image = draw(rect(1.4f, 1.6f, 3.6f, 3.4f), {SolidPaint{kWhite}}, 8, 8, low);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = x >= 1 && x <= 3 && y >= 2 && y <= 2;
      EXPECT_EQ(alpha(image, x, y), inside ? 255 : 0) << x << "," << y;
    }
  }
}

// At Low a pixel is in a region when its centre is, and a centre that lies exactly on an edge
// goes to the region right of a vertical edge and below a horizontal one: a rectangle whose
// sides fall on centres covers its left column and top row but not its right column and bottom
// row. Flash's blend-mode and mask images put their edges at half pixels, where either other
// choice moves whole rows and columns.
TEST(Fill, LowQualityEdgesOnAndNearPixelCentres) {
  struct Case {
    const char* name;
    float x0, y0, x1, y1;
    int first_column, last_column, first_row, last_row;  // the covered pixels
  };
  const Case cases[] = {
      {"sides on centres", 2.5f, 2.5f, 5.5f, 5.5f, 2, 4, 2, 4},
      {"left side just left of a centre", 2.499f, 2, 5, 5, 2, 4, 2, 4},
      {"left side just right of a centre", 2.501f, 2, 5, 5, 3, 4, 2, 4},
      {"right side just right of a centre", 2, 2, 5.501f, 5, 2, 5, 2, 4},
      {"right side just left of a centre", 2, 2, 5.499f, 5, 2, 4, 2, 4},
      {"top just below a centre", 2, 2.501f, 5, 5, 2, 4, 3, 4},
      {"top just above a centre", 2, 2.499f, 5, 5, 2, 4, 2, 4},
      {"bottom just below a centre", 2, 2, 5, 5.501f, 2, 4, 2, 5},
      {"bottom just above a centre", 2, 2, 5, 5.499f, 2, 4, 2, 4},
      {"on pixel corners", 2, 2, 5, 5, 2, 4, 2, 4},
      {"narrower than a pixel, no centre inside", 2.6f, 2, 3.4f, 5, 0, -1, 0, -1},
      {"narrower than a pixel, around a centre", 3.4f, 2, 3.6f, 5, 3, 3, 2, 4},
  };
  DrawOptions low;
  low.quality = RasterQuality::Low;
  for (const Case& c : cases) {
    for (bool reversed : {false, true}) {
      std::vector<Edge> edges = rect(c.x0, c.y0, c.x1, c.y1);
      if (reversed) {
        // The same region as the fill on the left of edges running the other way.
        for (Edge& e : edges) e = Edge::line(e.to, e.from, 1, 0);
      }
      const TestImage image = draw(edges, {SolidPaint{kWhite}}, 8, 8, low);
      for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
          const bool inside = c.first_column <= x && x <= c.last_column && c.first_row <= y &&
                              y <= c.last_row;
          EXPECT_EQ(alpha(image, x, y), inside ? 255 : 0)
              << c.name << (reversed ? " (reversed)" : "") << " at " << x << "," << y;
        }
      }
    }
  }
  // A sliver in twips whose slanted side passes exactly through the centre of (105, 66):
  // (105.45, 66.4) to (105.9, 67.3) once scaled to pixels, where floats put the crossing a few
  // millionths right of the centre. The centre belongs right of the side all the same: the
  // pixel keeps the colour of the region around the sliver.
  low.transform = Affine{0.05f, 0, 0, 0.05f, 0, 0};
  std::vector<Edge> sliver = polygon({{2109, 1328}, {2118, 1346}, {2109, 1346}}, 2);
  for (const Edge& e : rect(2060, 1300, 2160, 1360)) sliver.push_back(e);
  const TestImage image = draw(sliver, {SolidPaint{kWhite}, SolidPaint{0xff000000}}, 110, 70, low);
  EXPECT_EQ(image.at(105, 66), kWhite);
}

// A curve at Low is drawn as its chords in three equal steps of t (the fewest within 0.11 px):
// pixel centres between the curve and those chords go the chords' way. Two steps or four
// would each flip one of the pixels checked, and so would the exact curve, which is what a
// glyph's outline follows.
TEST(Fill, LowQualityDrawsCurvesAsTheirChords) {
  const Point a{2.6f, 4.65f}, b{8.35f, 2.4f};
  std::vector<Edge> edges = {Edge::quad(a, {5.35f, 2.4f}, b, 0, 1)};  // region below the curve
  for (const Edge& e : polygon({b, {10, 2.4f}, {10, 8}, {2.6f, 8}, a})) {
    if (e.from.x != a.x || e.from.y != a.y) edges.push_back(e);  // all but the closing chord
  }
  DrawOptions low;
  low.quality = RasterQuality::Low;
  const TestImage image = draw(edges, {SolidPaint{kWhite}}, 12, 8, low);
  struct Pixel {
    int x, y;
    bool inside;
  };
  const Pixel pixels[] = {
      {7, 2, false},  // chord at 7.56, curve at 7.10
      {8, 2, true},
      {4, 3, true},   // chord at 4.31; two steps would cross at 4.52
      {3, 3, false},
      {5, 6, true},
  };
  for (const Pixel& p : pixels) {
    EXPECT_EQ(alpha(image, p.x, p.y), p.inside ? 255 : 0) << p.x << "," << p.y;
  }
  // As a glyph's outline the curve is all but exact: its centre at 7.10 takes pixel 7 in.
  low.glyph = true;
  const TestImage glyph = draw(edges, {SolidPaint{kWhite}}, 12, 8, low);
  EXPECT_EQ(alpha(glyph, 7, 2), 255);
  EXPECT_EQ(alpha(glyph, 6, 2), 0);
  EXPECT_EQ(alpha(glyph, 4, 3), 255);
}

// A glyph's curve at Low passes 0.04 px right of pixel (4, 3)'s centre, inside the region
// below and right of it: chords 0.05 px off the curve (eight steps) would cross left of the
// centre and take the pixel in; Flash leaves it out, as the exact curve does.
TEST(Fill, LowQualityGlyphCurvesKeepTheirHundredthsOfAPixel) {
  const Point a{3.27f, 3.571f}, b{7.961f, 2.061f};
  std::vector<Edge> edges = {Edge::quad(a, {6.359f, 3.571f}, b, 0, 1)};
  for (const Edge& e : polygon({b, {10, 2.061f}, {10, 8}, {3.27f, 8}, a})) {
    if (e.from.x != a.x || e.from.y != a.y) edges.push_back(e);
  }
  DrawOptions low;
  low.quality = RasterQuality::Low;
  low.glyph = true;
  const TestImage glyph = draw(edges, {SolidPaint{kWhite}}, 12, 8, low);
  EXPECT_EQ(alpha(glyph, 4, 3), 0);
  EXPECT_EQ(alpha(glyph, 5, 3), 255);
}

TEST(Fill, FillRulesDecideOverlapsAndHoles) {
  std::vector<Edge> overlapping = rect(1, 1, 5, 5);  // two squares of one style, same direction
  for (const Edge& e : rect(3, 3, 7, 7)) overlapping.push_back(e);
  std::vector<Edge> ring = rect(0, 0, 8, 8);  // the inner square runs the other way
  for (Edge e : rect(2, 2, 6, 6)) ring.push_back(Edge::line(e.from, e.to, 1, 0));
  std::vector<Edge> nested = rect(0, 0, 8, 8);  // the inner square runs the same way
  for (const Edge& e : rect(2, 2, 6, 6)) nested.push_back(e);
  struct Case {
    const char* name;
    const std::vector<Edge>& edges;
    FillRule rule;
    int x, y, expected_alpha;
  };
  const Case cases[] = {
      {"overlap, nonzero", overlapping, FillRule::NonZero, 4, 4, 255},
      {"overlap, even-odd", overlapping, FillRule::EvenOdd, 4, 4, 0},
      {"outside the overlap, even-odd", overlapping, FillRule::EvenOdd, 2, 2, 255},
      {"reversed hole, nonzero", ring, FillRule::NonZero, 4, 4, 0},
      {"reversed hole, even-odd", ring, FillRule::EvenOdd, 4, 4, 0},
      {"nested same way, nonzero", nested, FillRule::NonZero, 4, 4, 255},
      {"nested same way, even-odd", nested, FillRule::EvenOdd, 4, 4, 0},
      {"around the hole", nested, FillRule::EvenOdd, 1, 1, 255},
  };
  for (const Case& c : cases) {
    for (RasterQuality q : {RasterQuality::Low, RasterQuality::High}) {
      DrawOptions options;
      options.fill_rule = c.rule;
      options.quality = q;
      EXPECT_EQ(alpha(draw(c.edges, {SolidPaint{kWhite}}, 8, 8, options), c.x, c.y), c.expected_alpha)
          << c.name << " quality " << int(q);
    }
  }
  // Even-odd folds fractional coverage too: a pixel half inside two nested squares' edges
  // (the inner edge through its middle) is half covered.
  std::vector<Edge> half = rect(0, 0, 8, 8);
  for (const Edge& e : rect(2.5f, 2.5f, 6, 6)) half.push_back(e);
  DrawOptions even_odd;
  EXPECT_NEAR(alpha(draw(half, {SolidPaint{kWhite}}, 8, 8, even_odd), 2, 4), 128, 1);
}

TEST(Fill, TwoSidedEdgesSplitAShapeBetweenStyles) {
  // A square split at x = 4.5 by one edge carrying style 1 on its left and 2 on its right;
  // the outline given in scrambled order and directions.
  const std::vector<Edge> edges = {
      Edge::line({4.5f, 8}, {4.5f, 0}, 2, 1),  // going up: left is x > 4.5
      Edge::line({8, 8}, {8, 0}, 2, 0),
      Edge::line({0, 0}, {4.5f, 0}, 0, 1),
      Edge::line({0, 8}, {0, 0}, 0, 1),
      Edge::line({4.5f, 8}, {0, 8}, 0, 1),
      Edge::line({4.5f, 0}, {8, 0}, 0, 2),
      Edge::line({8, 8}, {4.5f, 8}, 0, 2),
  };
  const TestImage image = draw(edges, {SolidPaint{0xffff0000}, SolidPaint{0xff0000ff}});
  EXPECT_EQ(image.at(2, 4), 0xffff0000u);
  EXPECT_EQ(image.at(6, 4), 0xff0000ffu);
  // The seam pixel is half of each and fully covered: nothing of the backdrop shows.
  const uint32_t seam = image.at(4, 4);
  EXPECT_NEAR(int((seam >> 16) & 255), 128, 1);
  EXPECT_NEAR(int(seam & 255), 128, 1);
  EXPECT_EQ(alpha(image, 4, 4), 255);
}

TEST(Fill, LaterStylesPaintOverEarlierOnes) {
  std::vector<Edge> edges = rect(0, 0, 6, 6, 2);
  const std::vector<Edge> under = rect(2, 2, 8, 8, 1);
  edges.insert(edges.end(), under.begin(), under.end());
  const TestImage image = draw(edges, {SolidPaint{0xff00ff00}, SolidPaint{0xffff0000}});
  EXPECT_EQ(image.at(4, 4), 0xffff0000u);  // style 2 over style 1
  EXPECT_EQ(image.at(7, 7), 0xff00ff00u);
}

TEST(Fill, EdgesWithoutAPaintOrWithOneStyleOnBothSidesAddNothing) {
  std::vector<Edge> edges = rect(1, 1, 7, 7);
  edges.push_back(Edge::line({3, 0}, {3, 8}, 1, 1));  // same style both sides
  const std::vector<Edge> stray = rect(0, 0, 8, 8, 9);  // no paint 9
  edges.insert(edges.end(), stray.begin(), stray.end());
  const TestImage image = draw(edges, {SolidPaint{kWhite}});
  EXPECT_EQ(alpha(image, 3, 3), 255);
  EXPECT_EQ(alpha(image, 0, 0), 0);
}

TEST(Fill, CurvesBulgeTheWayTheirControlPointPulls) {
  // A half disc: the chord along y = 4, the curve bowing up to y = 0 at x = 4.
  const std::vector<Edge> edges = {Edge::quad({0, 4}, {4, -4}, {8, 4}, 0, 1),
                                   Edge::line({8, 4}, {0, 4}, 0, 1)};
  const TestImage image = draw(edges, {SolidPaint{kWhite}});
  EXPECT_EQ(alpha(image, 4, 1), 255);
  EXPECT_EQ(alpha(image, 0, 1), 0);
  EXPECT_EQ(alpha(image, 4, 5), 0);
  // The area of a parabolic segment is 2/3 of chord x height; flattening cuts a little off,
  // less at Best.
  const double exact = 2.0 / 3 * 8 * 4;
  for (auto [quality, within] : {std::pair{RasterQuality::High, 0.04}, {RasterQuality::Best, 0.01}}) {
    DrawOptions options;
    options.quality = quality;
    int sum = 0;
    for (uint32_t p : draw(edges, {SolidPaint{kWhite}}, 8, 8, options).pixels) sum += int(p >> 24);
    EXPECT_NEAR(sum / 255.0, exact, exact * within);
  }
}

TEST(Fill, TransformMapsShapeUnitsToPixels) {
  DrawOptions options;
  options.transform = Affine::translate(2, 1) * Affine::scale(1 / 20.0f, 1 / 20.0f);  // twips
  const TestImage image = draw(rect(0, 0, 60, 40), {SolidPaint{kWhite}}, 8, 8, options);
  EXPECT_EQ(alpha(image, 2, 1), 255);
  EXPECT_EQ(alpha(image, 4, 2), 255);
  EXPECT_EQ(alpha(image, 5, 2), 0);
  EXPECT_EQ(alpha(image, 1, 1), 0);
}

TEST(Fill, ClipsToTheCanvasAndTheClipRectangle) {
  // Far beyond the canvas on every side: every pixel is inside.
  const TestImage whole = draw(rect(-100, -50.5f, 300, 200), {SolidPaint{kWhite}});
  for (uint32_t p : whole.pixels) ASSERT_EQ(p, kWhite);

  // A diagonal crossing the left edge: what lies left of the canvas still counts.
  const TestImage cut = draw(polygon({{-8, 0}, {8, 8}, {-8, 8}}), {SolidPaint{kWhite}});
  EXPECT_EQ(alpha(cut, 0, 7), 255);
  EXPECT_NEAR(alpha(cut, 2, 5), 191, 1);  // the edge y = (x + 8) / 2 leaves 3/4 of it below

  DrawOptions clipped;
  clipped.clip = IntRect{2, 3, 5, 6};
  const TestImage inside = draw(rect(0, 0, 8, 8), {SolidPaint{kWhite}}, 8, 8, clipped);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(alpha(inside, x, y), (x >= 2 && x < 5 && y >= 3 && y < 6) ? 255 : 0);
}

TEST(Fill, HostileCoordinatesAreDroppedOrClipped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Every kind of bad coordinate mixed into an ordinary square, on lines and curves.
  std::vector<Edge> edges = rect(2, 2, 6, 6);
  edges.push_back(Edge::line({nan, 1}, {3, 3}, 0, 1));
  edges.push_back(Edge::line({1, inf}, {3, -inf}, 0, 1));
  edges.push_back(Edge::quad({0, 0}, {nan, nan}, {8, 8}, 1, 0));
  edges.push_back(Edge::quad({0, 0}, {1e30f, -1e30f}, {0, 0}, 0, 1));
  // Nearly horizontal: the slope overflows a float.
  edges.push_back(Edge::line({0, 1e-40f}, {30, 2e-40f}, 0, 1));
  edges.push_back(Edge::line({-3e38f, 5}, {3e38f, 5.5f}, 0, 1));
  for (RasterQuality q : {RasterQuality::Low, RasterQuality::High}) {
    DrawOptions options;
    options.quality = q;
    options.fill_rule = FillRule::NonZero;  // the stray edges that survive may overlap
    const TestImage image = draw(edges, {SolidPaint{kWhite}}, 8, 8, options);
    EXPECT_EQ(alpha(image, 4, 4), 255);
  }

  // A triangle with a vertex far away still fills the pixels it covers.
  const TestImage far = draw(polygon({{0, 0}, {1e30f, 0}, {0, 8}}), {SolidPaint{kWhite}});
  EXPECT_EQ(alpha(far, 7, 0), 255);

  // Degenerate transforms and paints.
  DrawOptions squashed;
  squashed.transform = Affine::scale(0, 0);
  EXPECT_EQ(draw(rect(0, 0, 8, 8), {SolidPaint{kWhite}}, 8, 8, squashed).pixels,
            TestImage(8, 8).pixels);
  DrawOptions nan_transform;
  nan_transform.transform.a = nan;
  EXPECT_EQ(draw(rect(0, 0, 8, 8), {SolidPaint{kWhite}}, 8, 8, nan_transform).pixels,
            TestImage(8, 8).pixels);
}

TEST(Fill, ZeroSizedOrMissingTargetsAreIgnored) {
  Renderer renderer;
  const std::vector<Edge> edges = rect(0, 0, 8, 8);
  const std::vector<Paint> paints = {SolidPaint{kWhite}};
  renderer.fill(Canvas{}, edges, paints, {});
  uint32_t pixel = 0;
  renderer.fill(Canvas{&pixel, 1, 0, 1}, edges, paints, {});
  renderer.fill(Canvas{&pixel, 2, 1, 1}, edges, paints, {});  // stride below width
  EXPECT_EQ(pixel, 0u);
  Frame short_frame;
  short_frame.width = 4;
  short_frame.height = 4;
  short_frame.pixels.assign(3, 0);  // not the 16 it claims
  renderer.fill(canvas_of(short_frame), edges, paints, {});
  EXPECT_EQ(short_frame.pixels, std::vector<uint32_t>(3, 0));
  DrawOptions empty_clip;
  empty_clip.clip = IntRect{5, 5, 2, 2};
  EXPECT_EQ(draw(edges, paints, 8, 8, empty_clip).pixels, TestImage(8, 8).pixels);
}

}  // namespace
}  // namespace vantorel::player::render
