// Tiny scenes compared exactly with images in golden/, made by this code and checked by eye
// once. After a deliberate change in output, scripts/bless-goldens.sh rewrites them: look at
// every changed image and commit them with the change.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "player/render/renderer.h"
#include "test_image.h"
#include "tests/support/checks.h"

namespace vantorel::player::render {
namespace {

using testing::TestImage;

// Height of each scene and width of all but "joins". The blob lies between 2 and 22, so its whole
// antialiased outline fits inside.
constexpr int kSize = 24;

// A rounded blob from four curves around (12, 12), style on the right.
std::vector<Edge> blob(uint16_t style = 1) {
  // Each edge starts where the last one ends, closing the outline. The left point sits at x = 3
  // with its controls at (2, 22) and (4, 2) on one line through it: the outline stays smooth there
  // but is not symmetric, so a mirrored result would differ.
  return {Edge::quad({12, 2}, {22, 2}, {22, 12}, 0, style),
          Edge::quad({22, 12}, {22, 22}, {12, 22}, 0, style),
          Edge::quad({12, 22}, {2, 22}, {3, 12}, 0, style),
          Edge::quad({3, 12}, {4, 2}, {12, 2}, 0, style)};
}

// The blob's style 1 picks the single paint here, since styles count from 1 and 0 means no fill.
void fill(TestImage& image, const std::vector<Edge>& edges, const Paint& paint,
          DrawOptions options = {}) {
  const Paint paints[] = {paint};
  Renderer().fill(image.canvas(), edges, paints, options);
}

GradientPaint rainbow(GradientKind kind) {
  GradientPaint g;
  g.kind = kind;
  // Stop colours are not premultiplied: the last has blue 255 over alpha 128, where the checker's
  // half-alpha blue is 0x80000080. The matrix below is built from gradient to device and then
  // inverted: -819.2 and 819.2 land on 12 - 10 = 2 and 12 + 10 = 22.
  g.stops = {{0, 0xffff0000}, {128, 0xff00ff00}, {255, 0x800000ff}};
  // The square fitted to the blob.
  g.device_to_gradient = (Affine::translate(12, 12) * Affine::scale(10 / 819.2f, 10 / 819.2f)).inverse();
  g.focal = 0.6f;
  return g;
}

const std::vector<uint32_t>& checker() {
  // Premultiplied: the last is blue at half alpha.
  static const std::vector<uint32_t> texels = {0xff000000, 0xffffffff, 0xffff0000, 0x80000080};
  // Static because the paint's Image is built from a bare pointer to these texels, which must
  // still be there when the fill runs.
  return texels;
}

BitmapPaint checker_paint(bool smooth) {
  return {Image{checker().data(), 2, 2, 2}, Affine::scale(1 / 5.0f, 1 / 5.0f), true, smooth};
}

Path stroke_row(float y) {
  Path p;
  p.move_to({4, y});
  p.line_to({16, y});
  return p;
}

// One join, at (x + 6, 6). A full miter there is sqrt(6² + 14²) / 6 = 2.54 widths long, so at
// width 4 its tip reaches about y = 0.9, still inside the image.
Path zigzag(float x) {
  Path p;
  p.move_to({x, 20});
  p.line_to({x + 6, 6});
  p.line_to({x + 12, 20});
  return p;
}

struct Golden {
  // Also the PNG's file name, so it must be unique, and renaming a scene makes the test look for
  // another image.
  const char* name;
  int width;
  std::function<void(TestImage&)> draw;
};

const std::vector<Golden>& goldens() {
  static const std::vector<Golden> all = {
      {"solid", kSize, [](TestImage& im) { fill(im, blob(), SolidPaint{0xff2050c0}); }},
      {"solid_low", kSize,
       [](TestImage& im) {
         DrawOptions low;
         low.quality = RasterQuality::Low;
         fill(im, blob(), SolidPaint{0xff2050c0}, low);
       }},
      {"linear", kSize, [](TestImage& im) { fill(im, blob(), rainbow(GradientKind::Linear)); }},
      {"radial", kSize, [](TestImage& im) { fill(im, blob(), rainbow(GradientKind::Radial)); }},
      {"focal", kSize, [](TestImage& im) { fill(im, blob(), rainbow(GradientKind::Focal)); }},
      {"bitmap_nearest", kSize, [](TestImage& im) { fill(im, blob(), checker_paint(false)); }},
      {"bitmap_smooth", kSize, [](TestImage& im) { fill(im, blob(), checker_paint(true)); }},
      {"color_transform", kSize,
       [](TestImage& im) {
         DrawOptions tint;
         // Green gains 120 after the gradient has already reached 255 at its middle stop, so the
         // sum, 375, runs past the channel's range.
         tint.color.mul_r = 0.5f;
         tint.color.add_g = 120;
         tint.color.mul_a = 0.75f;
         fill(im, blob(), rainbow(GradientKind::Linear), tint);
       }},
      {"caps", kSize,
       [](TestImage& im) {
         Renderer r;
         const Cap caps[] = {Cap::None, Cap::Square, Cap::Round};
         for (int i = 0; i < 3; ++i) {
           // Rows at y = 5, 12 and 19, each 5 thick, leave 2 pixels between them. A square cap
           // adds 2.5 at each end, from 1.5 to 18.5.
           r.stroke(im.canvas(), stroke_row(5 + 7 * i), {5, caps[i], caps[i], Join::Round, 3},
                    SolidPaint{0xff000000}, {});
         }
       }},
      {"joins", 3 * kSize,
       [](TestImage& im) {
         Renderer r;
         const Join joins[] = {Join::Miter, Join::Bevel, Join::Round};
         for (int i = 0; i < 3; ++i) {
           // The zigzags start at x = 6, 30 and 54, one in each 24 pixel cell of the wider image.
           // The 24 has to follow kSize.
           r.stroke(im.canvas(), zigzag(6 + 24 * float(i)), {4, Cap::None, Cap::None, joins[i], 3},
                    SolidPaint{0xff000000}, {});
         }
       }},
      {"hairline", kSize,
       [](TestImage& im) {
         Path p;
         p.move_to({2, 20});
         // The control point is above the image, but the curve peaks at 20 / 4 - 10 / 2 + 20 / 4 =
         // 5. Width 0 must still leave a visible line.
         p.quad_to({12, -10}, {22, 20});
         Renderer().stroke(im.canvas(), p, {0, Cap::Round, Cap::Round, Join::Round, 3},
                           SolidPaint{0xff000000}, {});
       }},
      {"mask", kSize,
       [](TestImage& im) {
         Mask mask = std::move(Mask::create(kSize, kSize).value());
         Renderer r;
         // The mask has to be filled before the stripes are drawn, and must outlive that fill
         // because the options hold only its address.
         r.fill_mask(mask, blob(), {});
         DrawOptions through;
         through.mask = &mask;
         // Stripes, drawn through the blob.
         std::vector<Edge> stripes;
         for (float x = 0; x < kSize; x += 6) {
           // Each stripe is 3 wide with a gap of 3, and leans 6 to the right on its way down.
           // Going a, b, c, d keeps the inside on the right, where style 1 is. The last one leaves
           // the canvas at its lower right.
           const Point a{x, 0}, b{x + 3, 0}, c{x + 3 + 6, kSize}, d{x + 6, kSize};
           stripes.push_back(Edge::line(a, b, 0, 1));
           stripes.push_back(Edge::line(b, c, 0, 1));
           stripes.push_back(Edge::line(c, d, 0, 1));
           stripes.push_back(Edge::line(d, a, 0, 1));
         }
         fill(im, stripes, SolidPaint{0xffc02020}, through);
       }},
  };
  return all;
}

TEST(Golden, ScenesMatchTheirImages) {
  const vantorel::test_support::GoldenMode mode = vantorel::test_support::golden_mode();
  // Fatal, so a refused run stops before it can write an image.
  ASSERT_NE(mode, vantorel::test_support::GoldenMode::Refused)
      << "VANTOREL_BLESS_GOLDENS is set under CI: golden images are never written there";
  for (const Golden& g : goldens()) {
    TestImage image(g.width, kSize, 0xffe8e8e8);
    g.draw(image);
    const std::string path = std::string(VANTOREL_RENDER_GOLDEN_DIR) + "/" + g.name + ".png";
    if (mode == vantorel::test_support::GoldenMode::Bless) {
      // Blessing compares nothing: a wrong picture passes here and is caught only by looking at
      // it.
      EXPECT_TRUE(testing::write_png(path, image)) << "cannot write " << path;
      continue;
    }
    if (!std::filesystem::exists(path)) {
      // Not fatal, so one run reports every scene whose image is missing, unreadable or different.
      ADD_FAILURE() << vantorel::test_support::missing_golden(path);
      continue;
    }
    const auto expected = testing::read_png(path);
    if (!expected) {
      ADD_FAILURE() << "unreadable golden image " << path;
      continue;
    }
    // With a tolerance of 0, a difference of one level in one channel already counts as an
    // outlier.
    const testing::Difference d = testing::compare(image, *expected, 0);
    EXPECT_EQ(d.outliers, 0) << g.name << ": largest difference " << d.max_channel;
  }
}

}  // namespace
}  // namespace vantorel::player::render
