// Bevels on a square: the shadow colour on the edge the angle points to, the highlight on the
// opposite one, kept inside, outside or both.

#include <gtest/gtest.h>

#include <vector>

#include "player/render/filters/bevel.h"

namespace vantorel::player::render::filters {
namespace {

constexpr uint32_t kBlack = 0xff000000u;

// One row through a 12-pixel image with an opaque black run [3, 9), beveled to the right.
std::vector<uint32_t> bevel_row(BevelKind kind, double blur, bool knockout = false) {
  const int w = 12, h = 1;
  std::vector<uint32_t> img(w * h, 0);
  for (int x = 3; x < 9; ++x) img[x] = kBlack;
  Bevel b;
  b.shadow = {255, 0, 255, 255};
  b.highlight = {0, 255, 0, 255};
  b.blur = blur_size(blur, 0, 1);
  b.dx = 2;
  b.kind = kind;
  b.knockout = knockout;
  ShadowScratch scratch;
  bevel({img.data(), w, h, w}, b, scratch);
  return img;
}

uint32_t red(uint32_t p) { return p >> 16 & 0xff; }
uint32_t green(uint32_t p) { return p >> 8 & 0xff; }

TEST(Bevel, InnerShadowAlongTheAngleHighlightAgainstIt) {
  std::vector<uint32_t> row = bevel_row(BevelKind::Inner, 0);
  // Two pixels of each, over the black, and nothing outside the run.
  for (int x : {3, 4}) EXPECT_EQ(row[x], 0xff00ff00u) << x;
  for (int x : {5, 6}) EXPECT_EQ(row[x], kBlack) << x;
  for (int x : {7, 8}) EXPECT_EQ(row[x], 0xffff00ffu) << x;
  for (int x : {0, 1, 2, 9, 10, 11}) EXPECT_EQ(row[x], 0u) << x;
}

TEST(Bevel, BlurSoftensTheBandAsFlashDrawsIt) {
  // blurX = 3 (a box of three) and a distance of two: a third, two thirds, then full.
  std::vector<uint32_t> row = bevel_row(BevelKind::Inner, 3);
  EXPECT_EQ(red(row[6]), 85u);
  EXPECT_EQ(red(row[7]), 170u);
  EXPECT_EQ(red(row[8]), 255u);
  EXPECT_EQ(green(row[3]), 255u);
  EXPECT_EQ(row[9], 0u);
}

TEST(Bevel, OuterAndFullReachOutsideTheShape) {
  std::vector<uint32_t> outer = bevel_row(BevelKind::Outer, 0);
  // Outside: the highlight left of the run, the shadow right of it; the run stays black.
  EXPECT_EQ(outer[1], 0xff00ff00u);
  EXPECT_EQ(outer[2], 0xff00ff00u);
  EXPECT_EQ(outer[9], 0xffff00ffu);
  EXPECT_EQ(outer[10], 0xffff00ffu);
  for (int x = 3; x < 9; ++x) EXPECT_EQ(outer[x], kBlack) << x;
  std::vector<uint32_t> full = bevel_row(BevelKind::Full, 0);
  EXPECT_EQ(full[1], 0xff00ff00u);
  EXPECT_EQ(full[4], 0xff00ff00u);
  EXPECT_EQ(full[7], 0xffff00ffu);
  EXPECT_EQ(full[10], 0xffff00ffu);
  EXPECT_EQ(full[5], kBlack);
  // Knocked out, the run itself is gone and the bevel is left.
  std::vector<uint32_t> knocked = bevel_row(BevelKind::Inner, 0, true);
  EXPECT_EQ(knocked[5], 0u);
  EXPECT_EQ(knocked[8], 0xffff00ffu);
}

}  // namespace
}  // namespace vantorel::player::render::filters
