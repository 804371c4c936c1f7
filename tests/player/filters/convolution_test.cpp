// The convolution filter on small images: identity, a box, the edges clamped or the default
// colour, alpha kept, and matrices it refuses.

#include <gtest/gtest.h>

#include <vector>

#include "player/render/filters/convolution.h"

namespace vantorel::player::render::filters {
namespace {

ConvolutionFilter row_matrix(std::vector<float> m) {
  ConvolutionFilter f;
  f.matrix_x = static_cast<uint8_t>(m.size());
  f.matrix_y = 1;
  f.matrix = std::move(m);
  f.preserve_alpha = false;
  return f;
}

std::vector<uint32_t> run(std::vector<uint32_t> img, const ConvolutionFilter& f) {
  std::vector<uint32_t> scratch;
  EXPECT_TRUE(convolve({img.data(), static_cast<int>(img.size()), 1, static_cast<int>(img.size())},
                       f, scratch));
  return img;
}

TEST(Convolution, IdentityAndABox) {
  const std::vector<uint32_t> img = {0, 0xff102030u, 0x80400000u, 0xffffffffu, 0};
  EXPECT_EQ(run(img, row_matrix({0, 1, 0})), img);
  // A box of three over divisor 3; straight colour, so the half-transparent red counts as red.
  ConvolutionFilter box = row_matrix({1, 1, 1});
  box.divisor = 3;
  box.clamp = false;
  box.default_color = {0, 0, 0, 0};
  std::vector<uint32_t> out = run({0, 0xffff0000u, 0x80800000u, 0}, box);
  EXPECT_EQ(out[0] >> 24, 85u);
  EXPECT_EQ(out[1] >> 24, 128u);   // (255 + 128) / 3
  EXPECT_EQ(out[1] >> 16 & 0xff, 85u);  // straight red (255 + 255) / 3 = 170 at alpha 128
  EXPECT_EQ(out[3] >> 24, 43u);
}

TEST(Convolution, EdgesClampOrTakeTheDefaultColour) {
  ConvolutionFilter left = row_matrix({1, 0, 0});  // each pixel takes its left neighbour
  left.clamp = true;
  EXPECT_EQ(run({0xff00ff00u, 0xff0000ffu}, left), (std::vector<uint32_t>{0xff00ff00u, 0xff00ff00u}));
  left.clamp = false;
  left.default_color = {255, 0, 0, 255};
  EXPECT_EQ(run({0xff00ff00u, 0xff0000ffu}, left), (std::vector<uint32_t>{0xffff0000u, 0xff00ff00u}));
}

TEST(Convolution, PreserveAlphaBiasAndRefusedMatrices) {
  ConvolutionFilter f = row_matrix({0, 2, 0});
  f.preserve_alpha = true;
  f.bias = 10;
  // Straight red 100 at alpha 128: 2 * 100 + 10 = 210, premultiplied again at the same alpha.
  std::vector<uint32_t> out = run({0x80320000u}, f);
  EXPECT_EQ(out[0] >> 24, 0x80u);
  EXPECT_NEAR(double(out[0] >> 16 & 0xff), 210 * 128 / 255.0, 1);
  std::vector<uint32_t> scratch;
  uint32_t px = 0xff123456u;
  ConvolutionFilter big;
  big.matrix_x = big.matrix_y = kMaxConvolution + 1;
  big.matrix.assign(size_t{big.matrix_x} * big.matrix_y, 1.0f);
  EXPECT_FALSE(convolve({&px, 1, 1, 1}, big, scratch));
  ConvolutionFilter wrong = row_matrix({1, 1});
  wrong.matrix.pop_back();  // fewer entries than its size says
  EXPECT_FALSE(convolve({&px, 1, 1, 1}, wrong, scratch));
  EXPECT_EQ(px, 0xff123456u);
}

}  // namespace
}  // namespace vantorel::player::render::filters
