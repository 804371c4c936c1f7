// Flash's box blur: the box a blur amount makes, exact results of one and two passes, and the
// image's border taken as transparent.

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
  int radius, passes_out;
};

TEST(BlurSize, FromFlashAmounts) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Amount cases[] = {
      {0, 1, 0, 1},      {1, 1, 0, 1},     {1.99, 1, 0, 1},  {2, 1, 1, 1},
      {3, 1, 1, 1},      {4, 3, 2, 3},     {30, 1, 15, 1},   {255, 15, 127, 15},
      {1e9, 40, 127, 15}, {-5, 1, 0, 1},   {nan, 1, 0, 1},   {8, 0, 0, 0},
  };
  for (const Amount& c : cases) {
    SCOPED_TRACE(testing::Message() << "blur " << c.blur << " passes " << c.passes);
    BlurSize b = blur_size(c.blur, c.blur, c.passes);
    EXPECT_EQ(b.radius_x, c.radius);
    EXPECT_EQ(b.radius_y, c.radius);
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
  box_blur({img.data(), 7, 5, 7}, blur_size(2, 2, 1), scratch);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      bool inside = std::abs(x - 3) <= 1 && std::abs(y - 2) <= 1;
      // Each channel over 9 pixels, truncated per pass: alpha 255 -> 85 -> 28, green 96 -> 32 -> 10.
      uint32_t want = inside ? 0x1c100a05u : 0;
      EXPECT_EQ(img[y * 7 + x], want) << x << "," << y;
    }
}

TEST(BoxBlur, TwoPassesMakeATriangle) {
  // Along one axis only, a 1-2-3-2-1 kernel over 9, truncated per pass.
  auto img = single_pixel(9, 1, 4, 0, 0xff000000u);
  std::vector<uint32_t> scratch;
  box_blur({img.data(), 9, 1, 9}, blur_size(2, 0, 2), scratch);
  const uint32_t want[] = {0, 0, 28, 56, 85, 56, 28, 0, 0};
  for (int x = 0; x < 9; ++x) EXPECT_EQ(img[x] >> 24, want[x]) << x;
}

TEST(BoxBlur, EdgeOfAnOpaqueAreaAsFlashDrawsIt) {
  // Flash's blurX = 2 on a square: a third and two thirds across the edge; outside the image
  // counts as transparent, so the rows at the border lose a third too.
  std::vector<uint32_t> img(6 * 3, 0);
  for (int y = 0; y < 3; ++y)
    for (int x = 3; x < 6; ++x) img[y * 6 + x] = 0xff000000u;
  std::vector<uint32_t> scratch;
  box_blur({img.data(), 6, 3, 6}, blur_size(2, 0, 1), scratch);
  const uint32_t want[] = {0, 0, 85, 170, 255, 170};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(img[6 + x] >> 24, want[x]) << x;
}

TEST(BoxBlur, KeepsToItsViewAndAPlaneBlursAsAlpha) {
  // A view inside a larger buffer: the pixels beyond its width stay as they are.
  std::vector<uint32_t> buf(4 * 3, 0x11111111u);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) buf[y * 4 + x] = x == 1 && y == 1 ? 0xff000000u : 0;
  std::vector<uint32_t> scratch;
  box_blur({buf.data(), 3, 3, 4}, blur_size(2, 2, 1), scratch);
  std::vector<uint8_t> plane(9, 0);
  plane[4] = 255;
  box_blur_plane(plane.data(), 3, 3, blur_size(2, 2, 1), scratch);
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
  for (uint32_t p : img) EXPECT_EQ(p >> 24, (3 * 255 + 10) / 21);
}

}  // namespace
}  // namespace vantorel::player::render::filters
