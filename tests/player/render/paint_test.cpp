// Paints: gradient ramps (stop order quirks, interpolation, alpha), gradient geometry and
// spread, bitmaps, and colour transforms; and Flash's own gradient images from the corpus.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "player/render/pixel.h"
#include "player/render/ramp.h"
#include "player/render/renderer.h"
#include "test_image.h"
#include "tests/support/checks.h"
#include "tools/corpus/run_case.h"

namespace vantorel::player::render {
namespace {

using testing::TestImage;

GradientPaint gradient(std::vector<GradientStop> stops,
                       Interpolation interpolation = Interpolation::Rgb) {
  GradientPaint g;
  g.stops = std::move(stops);
  g.interpolation = interpolation;
  return g;
}

TEST(Ramp, FollowsStopsTheWayFlashReadsThem) {
  struct Case {
    const char* name;
    GradientPaint gradient;
    ColorTransform color;
    int entry;
    uint32_t expected;  // premultiplied, each channel within 1
  };
  const GradientPaint black_white = gradient({{0, 0xff000000}, {255, 0xffffffff}});
  // Ratios 31, 80, 50, 100: past 80 the stretch runs from cyan at 50 to magenta at 100.
  const GradientPaint descending =
      gradient({{31, 0xffff0000}, {80, 0xff00ff00}, {50, 0xff00ffff}, {100, 0xffff00ff}});
  // Stops sharing a ratio: one entry each, from that ratio up.
  const GradientPaint shared = gradient({{6, 0xffff0000}, {6, 0xff00ff00}, {150, 0xff0000ff}});
  ColorTransform no_red;
  no_red.mul_r = 0;
  ColorTransform half_alpha_plus_blue;
  half_alpha_plus_blue.mul_a = 0.5f;
  half_alpha_plus_blue.add_b = 300;
  ColorTransform plus_half_red;
  plus_half_red.add_r = 128;
  std::vector<GradientStop> many;
  for (int i = 0; i < 20; ++i) many.push_back({uint8_t(i * 10), i < 15 ? 0xff000000u : 0xffffffffu});
  const Case cases[] = {
      {"first entry", black_white, {}, 0, 0xff000000},
      {"last entry", black_white, {}, 255, 0xffffffff},
      {"midway", black_white, {}, 128, 0xff808080},
      {"before the first stop", descending, {}, 10, 0xffff0000},
      {"between ascending stops", descending, {}, 55, 0xff827d00},
      {"up to the stop above", descending, {}, 80, 0xff00ff00},
      {"a descending ratio shapes the next stretch", descending, {}, 90, 0xffcc33ff},
      {"after the last stop", descending, {}, 200, 0xffff00ff},
      {"before a shared ratio", shared, {}, 5, 0xffff0000},
      {"at a shared ratio", shared, {}, 6, 0xffff0000},
      {"the next entry is the next stop", shared, {}, 7, 0xff00ff00},
      {"and interpolates on", shared, {}, 78, 0xff00807f},
      {"linear light midway", gradient({{0, 0xff000000}, {255, 0xffffffff}}, Interpolation::LinearRgb), {}, 128, 0xffbcbcbc},
      {"translucent stops premultiply", gradient({{0, 0x80ff0000}}), {}, 40, 0x80800000},
      {"colour transform on stops", black_white, no_red, 255, 0xff00ffff},
      {"transform alpha and clamped add", black_white, half_alpha_plus_blue, 0, 0x80000080},
      // Clamped entry by entry, as a colour transform clamps each pixel: from the stops
      // (128 to 255) it would be 191.
      {"colour transform on each entry", black_white, plus_half_red, 128, 0xffff8080},
      {"stops past fifteen are ignored", gradient(many), {}, 255, 0xff000000},
  };
  for (const Case& c : cases) {
    const uint32_t got = build_ramp(c.gradient, c.color).colors[size_t(c.entry)];
    for (int shift = 0; shift < 32; shift += 8) {
      EXPECT_NEAR(int((got >> shift) & 255), int((c.expected >> shift) & 255), 1)
          << c.name << std::hex << ": got " << got << " expected " << c.expected;
    }
  }
}

// A canvas-covering rectangle painted with one paint.
TestImage paint_canvas(const Paint& paint, int w, int h, DrawOptions options = {}) {
  const std::vector<Edge> edges = {
      Edge::line({0, 0}, {float(w), 0}, 0, 1), Edge::line({float(w), 0}, {float(w), float(h)}, 0, 1),
      Edge::line({float(w), float(h)}, {0, float(h)}, 0, 1), Edge::line({0, float(h)}, {0, 0}, 0, 1)};
  TestImage image(w, h);
  const Paint paints[] = {paint};
  Renderer().fill(image.canvas(), edges, paints, options);
  return image;
}

int red(uint32_t p) { return int((p >> 16) & 255); }

TEST(GradientPaint, SpreadsBeyondTheSquare) {
  // Black to white over 32 pixels (the square scaled to 32 px wide, starting at x = 0).
  GradientPaint g = gradient({{0, 0xff000000}, {255, 0xffffffff}});
  g.device_to_gradient = (Affine::translate(16, 0) * Affine::scale(32 / 1638.4f, 1)).inverse();
  struct Case {
    Spread spread;
    int x;
    int expected_red;  // within 2
  };
  const Case cases[] = {
      {Spread::Pad, 0, 4},      {Spread::Pad, 31, 251},     {Spread::Pad, 50, 255},
      {Spread::Repeat, 40, 68}, {Spread::Repeat, 63, 251},  {Spread::Reflect, 40, 187},
      {Spread::Reflect, 63, 4}, {Spread::Reflect, 33, 243},
  };
  for (const Case& c : cases) {
    g.spread = c.spread;
    const TestImage image = paint_canvas(g, 64, 1);
    EXPECT_NEAR(red(image.at(c.x, 0)), c.expected_red, 2) << int(c.spread) << " at " << c.x;
  }
}

TEST(GradientPaint, LowQualityBlendsNeighbouringEntries) {
  // Red to yellow at ratio 42 over a ramp 103 px wide: a pixel steps over 2.5 entries, and
  // Flash's Low quality climbs 15 a pixel (4, 19, 34, 49, 64, 79, ...), never 12 then 18.
  GradientPaint g = gradient({{0, 0xffff0000}, {42, 0xffffff00}, {255, 0xff00ffff}});
  g.device_to_gradient = (Affine::translate(51.5f, 0) * Affine::scale(103 / 1638.4f, 1)).inverse();
  DrawOptions low;
  low.quality = RasterQuality::Low;
  const TestImage image = paint_canvas(g, 8, 1, low);
  const int flash_green[] = {4, 19, 34, 49, 64, 79, 95, 110};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(int((image.at(x, 0) >> 8) & 255), flash_green[x]) << x;

  // A repeated ramp stays hard at its seam. White to black repeating every 16 px, from
  // x = -31/64: pixel 15 samples the last quarter entry (pure black, no blend with the white
  // of entry 0) and pixel 16 entry 15.25 of the next period.
  GradientPaint repeat = gradient({{0, 0xffffffff}, {255, 0xff000000}});
  repeat.spread = Spread::Repeat;
  repeat.device_to_gradient =
      (Affine::translate(8 - 31 / 64.0f, 0) * Affine::scale(16 / 1638.4f, 1)).inverse();
  const TestImage seam = paint_canvas(repeat, 32, 1, low);
  EXPECT_EQ(red(seam.at(15, 0)), 0);
  EXPECT_EQ(red(seam.at(16, 0)), 240);
}

TEST(GradientPaint, HighQualityTakesOneEntryAPixel) {
  // Three stops sharing ratio 100 take entries 100, 101 and 102: at 4 px an entry each is a
  // band of one pure colour, as Flash draws it (corpus gradient_radial_same_ratios).
  GradientPaint g =
      gradient({{0, 0xff000000}, {100, 0xffff0000}, {100, 0xff00ff00}, {100, 0xff0000ff}, {255, 0xff000000}});
  g.device_to_gradient = (Affine::translate(512, 0) * Affine::scale(1024 / 1638.4f, 1)).inverse();
  const TestImage image = paint_canvas(g, 420, 1);
  for (int x = 401; x < 405; ++x) EXPECT_EQ(image.at(x, 0), 0xffff0000u) << x;
  for (int x = 405; x < 409; ++x) EXPECT_EQ(image.at(x, 0), 0xff00ff00u) << x;
  for (int x = 409; x < 413; ++x) EXPECT_EQ(image.at(x, 0), 0xff0000ffu) << x;
}

TEST(GradientPaint, RadialAndFocalRunFromTheirCentreToTheCircle) {
  // The square shrunk to radius 16 around (16, 16).
  const Affine to_gradient =
      (Affine::translate(16, 16) * Affine::scale(16 / 819.2f, 16 / 819.2f)).inverse();
  GradientPaint radial = gradient({{0, 0xff000000}, {255, 0xffffffff}});
  radial.kind = GradientKind::Radial;
  radial.device_to_gradient = to_gradient;
  const TestImage r = paint_canvas(radial, 32, 32);
  EXPECT_LE(red(r.at(16, 16)), 12);
  EXPECT_NEAR(red(r.at(24, 16)), 136, 3);  // 8.5 px out of 16
  EXPECT_NEAR(red(r.at(16, 7)), 136, 3);
  EXPECT_EQ(red(r.at(0, 0)), 255);

  GradientPaint focal = radial;
  focal.kind = GradientKind::Focal;
  focal.focal = 0.5f;  // at (24, 16)
  const TestImage f = paint_canvas(focal, 32, 32);
  EXPECT_LE(red(f.at(24, 16)), 25);  // 0.7 px from the focal point
  EXPECT_NEAR(red(f.at(28, 16)), 144, 4);  // 4.5 px of the 8 to the circle
  EXPECT_NEAR(red(f.at(8, 16)), 165, 4);   // 15.5 px of the 24 the other way
  EXPECT_EQ(red(f.at(0, 0)), 255);

  // A focal point past 0.98 of the radius is drawn at 0.98, as Flash draws it.
  focal.focal = 0.98f;
  const TestImage at_limit = paint_canvas(focal, 32, 32);
  focal.focal = 0.996f;
  EXPECT_EQ(paint_canvas(focal, 32, 32).pixels, at_limit.pixels);
  focal.focal = 0.97f;
  EXPECT_NE(paint_canvas(focal, 32, 32).pixels, at_limit.pixels);
}

Image image_of(const std::vector<uint32_t>& pixels, int w, int h) { return {pixels.data(), w, h, w}; }

TEST(BitmapPaint, SamplesNearestOrBilinearRepeatingOrClamped) {
  // 2 x 1 texels, black and white, scaled 8x: texel 0 covers x 0..7, texel 1 x 8..15.
  const std::vector<uint32_t> texels = {0xff000000, 0xffffffff};
  BitmapPaint b{image_of(texels, 2, 1), Affine::scale(1 / 8.0f, 1 / 8.0f), false, false};
  struct Case {
    bool repeat, smooth;
    RasterQuality quality;
    int x;
    int expected_red;  // within 2
  };
  const Case cases[] = {
      {false, false, RasterQuality::High, 7, 0},    {false, false, RasterQuality::High, 8, 255},
      {false, false, RasterQuality::High, 20, 255}, {true, false, RasterQuality::High, 20, 0},
      {true, false, RasterQuality::High, 25, 255},  {false, true, RasterQuality::High, 8, 143},
      {false, true, RasterQuality::High, 4, 16},     {false, true, RasterQuality::High, 30, 255},
      {true, true, RasterQuality::High, 16, 112},   {false, true, RasterQuality::Low, 8, 255},
  };
  for (const Case& c : cases) {
    b.repeat = c.repeat;
    b.smooth = c.smooth;
    DrawOptions options;
    options.quality = c.quality;
    const TestImage image = paint_canvas(b, 32, 1, options);
    EXPECT_NEAR(red(image.at(c.x, 0)), c.expected_red, 2)
        << "repeat " << c.repeat << " smooth " << c.smooth << " at " << c.x;
  }
  // No pixels, or a stride below the width: nothing is drawn.
  BitmapPaint broken = b;
  broken.image.stride = 1;
  EXPECT_EQ(paint_canvas(broken, 4, 1).pixels, TestImage(4, 1).pixels);
  broken.image = {};
  EXPECT_EQ(paint_canvas(broken, 4, 1).pixels, TestImage(4, 1).pixels);
}

TEST(BitmapPaint, LowQualityFiltersOnlySmoothedBitmapsDrawnSmaller) {
  // Black and white texels alternating, two to a pixel: pixel 0 is centred between texels 0
  // and 1. Flash's Low quality mip-maps a smoothed bitmap drawn smaller than its texels (a
  // blend of the two), and takes the nearest texel of any other.
  const std::vector<uint32_t> texels = {0xff000000, 0xffffffff, 0xff000000, 0xffffffff};
  DrawOptions low;
  low.quality = RasterQuality::Low;
  struct Case {
    bool smooth;
    Affine device_to_image;
    int expected_red;  // within 2
  };
  const Case cases[] = {
      {true, Affine::scale(2, 2), 128},
      {false, Affine::scale(2, 2), 255},
      {true, Affine::scale(2, 0.5f), 255},  // smaller on one axis only: nearest
  };
  for (const Case& c : cases) {
    const BitmapPaint b{image_of(texels, 4, 1), c.device_to_image, false, c.smooth};
    EXPECT_NEAR(red(paint_canvas(b, 2, 1, low).at(0, 0)), c.expected_red, 2)
        << "smooth " << c.smooth << " y scale " << c.device_to_image.d;
  }
}

TEST(BitmapPaint, UnrotatedRowsSampleAsRotatedOnesDo) {
  // An unrotated image takes a faster path than a rotated one. The transposed image read
  // through the transposed map (device x now moves along image y: a rotation) must give the
  // same picture, at the edges (clamped or repeated) as well as inside.
  const int w = 5, h = 3;
  std::vector<uint32_t> texels(w * h), transposed(w * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t p = 0xff000000u | uint32_t(x * 60) << 16 | uint32_t(y * 120) << 8 |
                         uint32_t((x * 7 + y * 50) & 255);
      texels[size_t(y * w + x)] = p;
      transposed[size_t(x * h + y)] = p;
    }
  }
  const Affine straight_map{0.37f, 0, 0, 0.29f, -1.3f, -0.6f};
  const Affine turned_map{0, straight_map.a, straight_map.d, 0, straight_map.ty, straight_map.tx};
  for (bool repeat : {false, true}) {
    const TestImage a = paint_canvas(BitmapPaint{image_of(texels, w, h), straight_map, repeat, true}, 24, 20);
    const TestImage b = paint_canvas(BitmapPaint{image_of(transposed, h, w), turned_map, repeat, true}, 24, 20);
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 24; ++x) {
        for (int shift = 0; shift < 32; shift += 8)
          ASSERT_NEAR(int((a.at(x, y) >> shift) & 255), int((b.at(x, y) >> shift) & 255), 1)
              << "repeat " << repeat << " at " << x << "," << y;
      }
    }
  }
}

TEST(ColorTransform, AppliesToEveryPaint) {
  DrawOptions options;
  options.color.mul_r = 0.5f;
  options.color.add_g = 64;
  options.color.mul_a = 0.5f;
  // Straight 0xffc02000 -> r 0x60, g 0x60, b 0, a 0x80; premultiplied 0x80303000.
  const uint32_t expected = 0x80303000;
  const std::vector<uint32_t> texel = {0xffc02000};
  const Paint paints[] = {
      SolidPaint{0xffc02000},
      gradient({{0, 0xffc02000}}),
      BitmapPaint{image_of(texel, 1, 1), {}, true, false},
  };
  for (const Paint& p : paints) {
    const uint32_t got = paint_canvas(p, 2, 2, options).at(1, 1);
    for (int shift = 0; shift < 32; shift += 8)
      EXPECT_NEAR(int((got >> shift) & 255), int((expected >> shift) & 255), 1)
          << "paint " << p.index() << std::hex << " got " << got;
  }
}

// Flash's own drawing of gradient-filled shapes: each case's movie played as the case asks and
// held to the case's own tolerance (its test.toml), read from the corpus at test time.
TEST(GradientPaint, MatchesFlashOnTheCorpusCases) {
  const std::filesystem::path visual = vantorel::test_support::corpus_root() / "ruffle" / "visual";
  VANTOREL_REQUIRE_CORPUS(visual);
  for (const char* name : {"gradient_nonsequential_ratios", "gradient_same_ratios",
                           "gradient_radial_same_ratios", "gradient_issue_9892"}) {
    const corpus::CaseResult r = corpus::run_case((visual / name).string(), "");
    EXPECT_EQ(r.outcome, corpus::Outcome::Pass) << name << ": " << corpus::outcome_text(r.outcome)
                                                << " " << r.reason;
  }
}

}  // namespace
}  // namespace vantorel::player::render
