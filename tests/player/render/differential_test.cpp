// The fast rasterizer against the supersampling reference on random shapes (fixed seed): the
// same flattened segments go to both, so any difference is scan conversion, coverage or
// compositing.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "player/render/line_list.h"
#include "player/render/pixel.h"
#include "player/render/renderer.h"
#include "player/render/sample_coverage.h"
#include "player/render/stroker.h"
#include "reference_raster.h"
#include "test_image.h"

namespace vantorel::player::render {
namespace {

using testing::Difference;
using testing::TestImage;

constexpr int kWidth = 40, kHeight = 32;

struct Scene {
  std::vector<Edge> edges;
  std::vector<Paint> paints;
  std::vector<uint32_t> colors;  // premultiplied, per style
};

// One to three styles, each a random closed outline of lines and curves, some self-crossing,
// reaching a little past the canvas.
Scene random_scene(std::mt19937& rng) {
  std::uniform_real_distribution<float> x(-6, kWidth + 6), y(-6, kHeight + 6);
  std::uniform_int_distribution<int> styles(1, 3), vertices(3, 9), coin(0, 2);
  std::uniform_int_distribution<uint32_t> color(0, 0xffffff), alpha(40, 255);
  Scene scene;
  const int n = styles(rng);
  for (int s = 1; s <= n; ++s) {
    const uint32_t argb = (alpha(rng) << 24) | color(rng);
    scene.paints.emplace_back(SolidPaint{argb});
    scene.colors.push_back(premultiply(argb));
    std::vector<Point> p(size_t(vertices(rng)));
    for (Point& v : p) v = {x(rng), y(rng)};
    for (size_t i = 0; i < p.size(); ++i) {
      const Point a = p[i], b = p[(i + 1) % p.size()];
      // Alternate which side carries the style, so both windings are exercised.
      const bool left = (i + s) % 2 == 0;
      const Point from = left ? b : a, to = left ? a : b;
      const uint16_t f0 = left ? uint16_t(s) : 0, f1 = left ? 0 : uint16_t(s);
      if (coin(rng) == 0) {
        scene.edges.push_back(Edge::quad(from, {x(rng), y(rng)}, to, f0, f1));
      } else {
        scene.edges.push_back(Edge::line(from, to, f0, f1));
      }
    }
  }
  return scene;
}

TestImage reference_scene(const Scene& scene, RasterQuality quality, FillRule rule) {
  std::vector<LineList> lists(scene.paints.size());
  gather_fill_lines(scene.edges, {}, flattening_for(quality), lists);
  TestImage image(kWidth, kHeight, 0xff202020);
  // High is the same 4 x 4 grid; Best's exact area is nearest to the finest grid.
  const int samples = quality == RasterQuality::Low ? 1 : quality == RasterQuality::High ? 4 : 16;
  testing::reference_fill_styles(image, lists, scene.colors, samples, rule);
  return image;
}

TEST(Differential, FillsMatchTheReference) {
  struct Case {
    RasterQuality quality;
    FillRule rule;
    int tolerance;       // per channel
    double outlier_share;  // of all channel values
  };
  // Area coverage differs from 256 samples by a level or two, grid coverage from the same 16
  // samples by rounding; pixels where a shape crosses itself or two of its edges meet differ
  // more (a sum over the pixel is not the nonzero rule inside it, and two styles there may
  // overlap more than the least they can). Centre sampling is the reference's one sample,
  // ties aside.
  const Case cases[] = {{RasterQuality::High, FillRule::NonZero, 4, 0.015},
                        {RasterQuality::Best, FillRule::NonZero, 4, 0.015},
                        {RasterQuality::Low, FillRule::NonZero, 1, 0.001},
                        {RasterQuality::High, FillRule::EvenOdd, 4, 0.02},
                        {RasterQuality::Low, FillRule::EvenOdd, 1, 0.001}};
  for (const Case& c : cases) {
    std::mt19937 rng(20261222);
    Difference worst;
    for (int round = 0; round < 40; ++round) {
      const Scene scene = random_scene(rng);
      TestImage fast(kWidth, kHeight, 0xff202020);
      Renderer renderer;
      DrawOptions options;
      options.quality = c.quality;
      options.fill_rule = c.rule;
      renderer.fill(fast.canvas(), scene.edges, scene.paints, options);
      const Difference d =
          testing::compare(fast, reference_scene(scene, c.quality, c.rule), c.tolerance);
      EXPECT_LE(d.outliers, int(c.outlier_share * kWidth * kHeight * 4))
          << "round " << round << " quality " << int(c.quality) << " rule " << int(c.rule)
          << " max " << d.max_channel;
      worst.max_channel = std::max(worst.max_channel, d.max_channel);
      worst.outliers = std::max(worst.outliers, d.outliers);
    }
    RecordProperty("worst_outliers_q" + std::to_string(int(c.quality)) + "_r" +
                       std::to_string(int(c.rule)),
                   worst.outliers);
  }
}

// A jittered grid of cells, one style each, every inner edge (some of them curves) carrying
// the styles of the two cells it parts: the planar map a Flash shape usually is.
Scene random_mesh(std::mt19937& rng) {
  constexpr int kColumns = 5, kRows = 4;
  std::uniform_real_distribution<float> jitter(-2.5f, 2.5f), bend(-2, 2);
  std::uniform_int_distribution<uint32_t> color(0, 0xffffff), alpha(0, 3), coin(0, 1);
  Point grid[kRows + 1][kColumns + 1];
  for (int r = 0; r <= kRows; ++r) {
    for (int c = 0; c <= kColumns; ++c) {
      grid[r][c] = {2 + c * 9.0f + jitter(rng), 2 + r * 7.0f + jitter(rng)};
    }
  }
  Scene scene;
  auto style = [](int r, int c) -> uint16_t {
    return (r < 0 || c < 0 || r >= kRows || c >= kColumns) ? 0 : uint16_t(r * kColumns + c + 1);
  };
  for (int i = 0; i < kRows * kColumns; ++i) {
    const uint32_t argb = (alpha(rng) == 0 ? 0x90000000u : 0xff000000u) | color(rng);
    scene.paints.emplace_back(SolidPaint{argb});
    scene.colors.push_back(premultiply(argb));
  }
  auto edge = [&](Point a, Point b, uint16_t left, uint16_t right) {
    if (coin(rng)) {
      const Point mid{(a.x + b.x) / 2 + bend(rng), (a.y + b.y) / 2 + bend(rng)};
      scene.edges.push_back(Edge::quad(a, mid, b, left, right));
    } else {
      scene.edges.push_back(Edge::line(a, b, left, right));
    }
  };
  // Going right along a grid line, the cell above is on the left (y points down).
  for (int r = 0; r <= kRows; ++r)
    for (int c = 0; c < kColumns; ++c) edge(grid[r][c], grid[r][c + 1], style(r - 1, c), style(r, c));
  // Going down, the cell to the right is on the left.
  for (int c = 0; c <= kColumns; ++c)
    for (int r = 0; r < kRows; ++r) edge(grid[r][c], grid[r + 1][c], style(r, c), style(r, c - 1));
  return scene;
}

// The sample sets a mask at High is made of, against each sample point tested alone: its
// winding is the sum of the directions of the segments crossing its row at or left of it (the
// grid's rule for a sample on a crossing). Random regions, both fill rules; samples within a
// hair of a crossing are left out, where float and double may round apart.
TEST(Differential, SampleSetsHoldTheSamplesInsideTheRegion) {
  struct Sets {
    std::vector<uint16_t>& out;
    void samples(int y, int x, int n, const uint16_t* bits) {
      for (int i = 0; i < n; ++i) out[size_t(y * kWidth + x + i)] = bits[i];
    }
  };
  std::mt19937 rng(1222);
  SampleCoverage sets;
  int checked = 0;
  for (int round = 0; round < 100; ++round) {
    const Scene scene = random_scene(rng);
    std::vector<LineList> lists(scene.paints.size());
    gather_fill_lines(scene.edges, {}, kFlattenHigh, lists);
    for (const LineList& lines : lists) {
      for (FillRule rule : {FillRule::NonZero, FillRule::EvenOdd}) {
        std::vector<uint16_t> got(kWidth * kHeight, 0);
        sets.begin({0, 0, kWidth, kHeight}, rule);
        sets.add(lines);
        Sets sink{got};
        sets.sweep(sink);
        for (int sy = 0; sy < 4 * kHeight; ++sy) {
          const double py = (sy + 0.5) / 4;
          for (int sx = 0; sx < 4 * kWidth; ++sx) {
            const double px = (sx + 0.5) / 4;
            int winding = 0;
            bool near = false;
            for (const Line& l : lines.lines()) {
              const double top = std::min(l.y0, l.y1), bottom = std::max(l.y0, l.y1);
              if (!(py >= top && py < bottom)) continue;
              const double x = l.x0 + (py - l.y0) * (double(l.x1) - l.x0) / (double(l.y1) - l.y0);
              if (std::fabs(x - px) < 1e-3) near = true;
              if (x <= px) winding += l.y1 > l.y0 ? 1 : -1;
            }
            if (near) continue;
            const bool inside = rule == FillRule::EvenOdd ? (winding & 1) != 0 : winding != 0;
            const uint16_t bit = uint16_t(1u << (4 * (sy % 4) + sx % 4));
            const bool set = (got[size_t((sy / 4) * kWidth + sx / 4)] & bit) != 0;
            ASSERT_EQ(set, inside) << "round " << round << " sample " << sx << "," << sy;
            ++checked;
          }
        }
      }
    }
  }
  EXPECT_GT(checked, 100 * 4 * kWidth * 4 * kHeight);
}

TEST(Differential, StylesSharingEdgesLeaveNoSeams) {
  std::mt19937 rng(5);
  for (int round = 0; round < 20; ++round) {
    const Scene scene = random_mesh(rng);
    TestImage fast(kWidth, kHeight, 0xffffffff);
    Renderer().fill(fast.canvas(), scene.edges, scene.paints, {});
    std::vector<LineList> lists(scene.paints.size());
    gather_fill_lines(scene.edges, {}, kFlattenHigh, lists);
    TestImage reference(kWidth, kHeight, 0xffffffff);
    testing::reference_fill_styles(reference, lists, scene.colors, 4);
    // Drawn one by one, a pixel split between two cells would let the white through.
    const Difference d = testing::compare(fast, reference, 8);
    EXPECT_LE(d.outliers, 4) << "round " << round << " max " << d.max_channel;
  }
}

// Paths that never come back over themselves: a wide stroke that does (a cusp, a U-turn)
// puts two stretches of its outline in one pixel, and the sum of their areas then exceeds
// the nonzero rule's coverage there.
Path random_walk(std::mt19937& rng, float width) {
  std::uniform_real_distribution<float> start_x(8, kWidth - 8), start_y(8, kHeight - 8),
      heading(0, 6.283f), turn(-1.2f, 1.2f), bend(-0.3f, 0.3f);
  std::uniform_real_distribution<float> length(std::max(width, 3.0f), std::max(width, 3.0f) + 10);
  std::uniform_int_distribution<int> segments(1, 5), coin(0, 1);
  Path path;
  Point p{start_x(rng), start_y(rng)};
  float h = heading(rng);
  path.move_to(p);
  for (int i = segments(rng); i > 0; --i) {
    const float l = length(rng);
    const Point next{p.x + l * std::cos(h), p.y + l * std::sin(h)};
    if (coin(rng)) {
      const float b = bend(rng) * l;
      path.quad_to({(p.x + next.x) / 2 - b * std::sin(h), (p.y + next.y) / 2 + b * std::cos(h)}, next);
    } else {
      path.line_to(next);
    }
    p = next;
    h += turn(rng);
  }
  return path;
}

TEST(Differential, StrokesMatchTheReference) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> width(0.3f, 6);
  std::uniform_int_distribution<int> kind(0, 2);
  for (int round = 0; round < 40; ++round) {
    StrokeStyle style;
    style.width = width(rng);
    style.start_cap = Cap(kind(rng));
    style.end_cap = Cap(kind(rng));
    style.join = Join(kind(rng));
    const Path path = random_walk(rng, style.width);
    LineList lines;
    stroke_path(path, style, {}, kFlattenHigh, lines);
    TestImage reference(kWidth, kHeight);
    testing::reference_fill(reference, lines, 0xff3060f0, 4);
    TestImage fast(kWidth, kHeight);
    Renderer().stroke(fast.canvas(), path, style, SolidPaint{0xff3060f0}, {});
    const Difference d = testing::compare(fast, reference, 8);
    EXPECT_LE(d.outliers, 8) << "round " << round << " max " << d.max_channel;
  }
}

}  // namespace
}  // namespace vantorel::player::render
