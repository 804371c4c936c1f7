// Flash's box blur: the box a blur amount makes, exact results of one and two passes, the
// half-weighted cells of an even width, columns matching rows, and the image's border taken
// as transparent.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "player/render/filters/box_blur.h"

namespace vantorel::player::render::filters {
namespace {

struct Amount {
  double blur;
  int passes;
  double scale;
  BlurAxis axis;
  int passes_out;
};

TEST(BlurSize, FromFlashAmounts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Amount cases[] = {
      {0, 1, 1, {}, 1},           {1, 1, 1, {}, 1},          {1.99, 1, 1, {0, 127}, 1},
      {2, 1, 1, {0, 128}, 1},     {3, 1, 1, {1, 0}, 1},      {4, 3, 1, {1, 128}, 3},
      {30, 1, 1, {14, 128}, 1},   {255, 15, 1, {127, 0}, 15}, {1e9, 40, 1, {127, 0}, 15},
      {-5, 1, 1, {}, 1},          {nan, 1, 1, {}, 1},        {8, 0, 1, {}, 0},
      // A blur of 1 stays none whatever the scale; beyond it the width grows with the scale.
      {1, 1, 4, {}, 1},           {2, 1, 2, {1, 0}, 1},      {2, 1, 1.5, {0, 192}, 1},
      {200, 1, 2, {127, 0}, 1},
  };
  for (const Amount& c : cases) {
    SCOPED_TRACE(testing::Message() << "blur " << c.blur << " passes " << c.passes << " scale "
                                    << c.scale);
    BlurSize b = blur_size(c.blur, c.blur, c.passes, c.scale);
    EXPECT_EQ(b.x, c.axis);
    EXPECT_EQ(b.y, c.axis);
    EXPECT_EQ(b.passes, c.passes_out);
  }
  EXPECT_EQ(reach_x(blur_size(6, 2, 3)), 9);
  EXPECT_EQ(reach_y(blur_size(6, 2, 3)), 3);
}

std::vector<uint32_t> single_pixel(int w, int h, int x, int y, uint32_t p) {
  std::vector<uint32_t> img(static_cast<size_t>(w) * h, 0);
  img[static_cast<size_t>(y) * w + x] = p;
  return img;
}

TEST(BoxBlur, OnePassSpreadsAPixelEvenlyOverTheBox) {
  auto img = single_pixel(7, 5, 3, 2, 0xff906030u);
  std::vector<uint32_t> scratch;
  box_blur({img.data(), 7, 5, 7}, blur_size(3, 3, 1), scratch);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      bool inside = std::abs(x - 3) <= 1 && std::abs(y - 2) <= 1;
      // Each channel over 9 pixels, truncated per pass: alpha 255 -> 85 -> 28, green 96 -> 32 -> 10.
      uint32_t want = inside ? 0x1c100a05u : 0;
      EXPECT_EQ(img[y * 7 + x], want) << x << "," << y;
    }
}

TEST(BoxBlur, AnEvenWidthWeighsTheOuterCellsByHalf) {
  // blurX = blurY = 2: each axis a quarter, a half and a quarter, truncated per pass
  // (255 -> 63 | 127 | 63, then 63 -> 15 | 31 | 15 and 127 -> 31 | 63 | 31).
  auto img = single_pixel(5, 5, 2, 2, 0xff000000u);
  std::vector<uint32_t> scratch;
  box_blur({img.data(), 5, 5, 5}, blur_size(2, 2, 1), scratch);
  const uint32_t want[5][5] = {{0, 0, 0, 0, 0},
                               {0, 15, 31, 15, 0},
                               {0, 31, 63, 31, 0},
                               {0, 15, 31, 15, 0},
                               {0, 0, 0, 0, 0}};
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(img[y * 5 + x] >> 24, want[y][x]) << x << "," << y;
}

TEST(BoxBlur, OuterCellsWeighByThePartTheBoxCovers) {
  // One opaque pixel along x: widths 2 and 4 take half of the outer cells, 2.5 three
  // quarters, 3 none (255 * 192 / 640 = 76.5 and 255 * 256 / 640 = 102, truncated).
  struct Case {
    double blur;
    uint32_t want[5];
  };
  const Case cases[] = {{2, {0, 63, 127, 63, 0}},
                        {2.5, {0, 76, 102, 76, 0}},
                        {3, {0, 85, 85, 85, 0}},
                        {4, {31, 63, 63, 63, 31}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "blur " << c.blur);
    auto img = single_pixel(5, 1, 2, 0, 0xff000000u);
    std::vector<uint32_t> scratch;
    box_blur({img.data(), 5, 1, 5}, blur_size(c.blur, 0, 1), scratch);
    for (int x = 0; x < 5; ++x) EXPECT_EQ(img[x] >> 24, c.want[x]) << x;
  }
}

TEST(BoxBlur, ColumnsBlurAsRowsDo) {
  // The vertical pass keeps its own running sums and ring of rows; on a transposed image it
  // must give the horizontal pass's result exactly, for odd, even and fractional widths,
  // boxes wider than the image and several passes.
  const int w = 13, h = 7;
  std::vector<uint32_t> img(w * h);
  uint32_t seed = 12345;
  for (uint32_t& p : img) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t a = seed >> 24, c = (seed >> 8) % (a + 1);
    p = a << 24 | c << 16 | (c / 2) << 8 | (c / 3);
  }
  struct Case {
    double blur;
    int passes;
    double scale;
  };
  for (const Case& c : {Case{3, 1, 1}, Case{6, 2, 1}, Case{2.5, 1, 1}, Case{2, 1, 1.5},
                        Case{40, 1, 1}, Case{11, 3, 1}}) {
    SCOPED_TRACE(testing::Message() << "blur " << c.blur << " passes " << c.passes);
    std::vector<uint32_t> rows = img, cols(w * h), scratch;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) cols[x * h + y] = img[y * w + x];
    box_blur({rows.data(), w, h, w}, blur_size(c.blur, 0, c.passes, c.scale), scratch);
    box_blur({cols.data(), h, w, h}, blur_size(0, c.blur, c.passes, c.scale), scratch);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(rows[y * w + x], cols[x * h + y]) << x << "," << y;
  }
}

TEST(BoxBlur, TwoPassesMakeATriangle) {
  // Along one axis only, a 1-2-3-2-1 kernel over 9, truncated per pass.
  auto img = single_pixel(9, 1, 4, 0, 0xff000000u);
  std::vector<uint32_t> scratch;
  box_blur({img.data(), 9, 1, 9}, blur_size(3, 0, 2), scratch);
  const uint32_t want[] = {0, 0, 28, 56, 85, 56, 28, 0, 0};
  for (int x = 0; x < 9; ++x) EXPECT_EQ(img[x] >> 24, want[x]) << x;
}

TEST(BoxBlur, EdgeOfAnOpaqueAreaAsFlashDrawsIt) {
  // Flash's blurX = 2 on a square: a quarter outside the edge, three quarters on it; outside
  // the image counts as transparent, so the column at the border loses a quarter too.
  std::vector<uint32_t> img(6 * 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 3; x < 6; ++x) img[y * 6 + x] = 0xff000000u;
  std::vector<uint32_t> scratch;
  box_blur({img.data(), 6, 3, 6}, blur_size(2, 0, 1), scratch);
  const uint32_t want[] = {0, 0, 63, 191, 255, 191};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(img[6 + x] >> 24, want[x]) << x;
}

TEST(BoxBlur, KeepsToItsViewAndAPlaneBlursAsAlpha) {
  // A view inside a larger buffer: the pixels beyond its width stay as they are.
  std::vector<uint32_t> buf(4 * 3, 0x11111111u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) buf[y * 4 + x] = x == 1 && y == 1 ? 0xff000000u : 0;
  std::vector<uint32_t> scratch;
  box_blur({buf.data(), 3, 3, 4}, blur_size(3, 3, 1), scratch);
  std::vector<uint8_t> plane(9, 0);
  plane[4] = 255;
  box_blur_plane(plane.data(), 3, 3, blur_size(3, 3, 1), scratch);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(buf[y * 4 + 3], 0x11111111u);
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(buf[y * 4 + x], 0x1c000000u);
      EXPECT_EQ(plane[y * 3 + x], 28);
    }
  }
}

TEST(BoxBlur, WideBoxOnANarrowImage) {
  // The box is wider than the image: every pixel averages the whole row over the box.
  std::vector<uint32_t> img = {0xff000000u, 0xff000000u, 0xff000000u};
  std::vector<uint32_t> scratch;
  box_blur({img.data(), 3, 1, 3}, blur_size(20, 0, 1), scratch);
  for (uint32_t p : img) EXPECT_EQ(p >> 24, 3 * 255 / 20);
}

}  // namespace
}  // namespace vantorel::player::render::filters
