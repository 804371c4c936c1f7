// Glow and drop shadow on small exact fixtures: under the image, knocked out, inner, alone,
// offset and strengthened.

#include <gtest/gtest.h>

#include <vector>

#include "player/render/filters/shadow.h"

namespace vantorel::player::render::filters {
namespace {

constexpr uint32_t kRed = 0xffff0000u;

// A w x h transparent image with an opaque red square [x0, x1) x [y0, y1).
struct Fixture {
  int w, h;
  std::vector<uint32_t> px;
  Fixture(int w_, int h_, int x0, int y0, int x1, int y1) : w(w_), h(h_), px(w_ * h_, 0) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) px[y * w + x] = kRed;
  }
  uint32_t at(int x, int y) const { return px[y * w + x]; }
  void apply(const Shadow& s) {
    ShadowScratch scratch;
    shadow({px.data(), w, h, w}, s, scratch);
  }
};

Shadow green_glow(double blur = 3) {
  Shadow s;
  s.r = 0, s.g = 255, s.b = 0, s.a = 255;
  s.blur = blur_size(blur, blur, 1);
  return s;
}

TEST(Shadow, OuterGlowGoesUnderTheImage) {
  Fixture f(5, 5, 2, 2, 3, 3);
  f.apply(green_glow());
  EXPECT_EQ(f.at(2, 2), kRed);        // the image stays on top
  EXPECT_EQ(f.at(1, 1), 0x1c001c00u);  // 255 / 9 of green around it
  EXPECT_EQ(f.at(3, 2), 0x1c001c00u);
  EXPECT_EQ(f.at(0, 0), 0u);
}

TEST(Shadow, KnockoutAndHiddenImageLeaveTheGlowAlone) {
  Fixture knocked(5, 5, 2, 2, 3, 3), hidden(5, 5, 2, 2, 3, 3);
  Shadow k = green_glow();
  k.knockout = true;
  knocked.apply(k);
  Shadow h = green_glow();
  h.hide_image = true;
  hidden.apply(h);
  EXPECT_EQ(knocked.at(2, 2), 0u);  // cut away where the image was
  EXPECT_EQ(knocked.at(1, 2), 0x1c001c00u);
  EXPECT_EQ(hidden.at(2, 2), 0x1c001c00u);  // the glow shows through where the image was
  EXPECT_EQ(hidden.at(1, 2), 0x1c001c00u);
}

TEST(Shadow, InnerGlowStaysInsideTheShape) {
  // A 3x3 square in a 5x5 image, radius 1: its middle sees no outside; its corner sees five
  // outside pixels of nine; nothing lands outside.
  Fixture f(5, 5, 1, 1, 4, 4);
  Shadow s = green_glow();
  s.inner = true;
  f.apply(s);
  EXPECT_EQ(f.at(2, 2), kRed);
  const uint32_t k = (255 + 85 + 85) / 3;  // 141: the rows above, then this one
  EXPECT_NEAR(double(f.at(1, 1) >> 8 & 0xff), k, 1);  // green over the red
  EXPECT_EQ(f.at(1, 1) >> 24, 255u);
  EXPECT_NEAR(double(f.at(1, 1) >> 16 & 0xff), 255 - k, 1);
  EXPECT_EQ(f.at(0, 0), 0u);
  EXPECT_EQ(f.at(4, 2), 0u);
  // Knocked out, only the glow is left inside.
  Fixture g(5, 5, 1, 1, 4, 4);
  s.knockout = true;
  g.apply(s);
  EXPECT_EQ(g.at(2, 2), 0u);
  EXPECT_EQ(g.at(1, 1) >> 16 & 0xff, 0u);
  EXPECT_NEAR(double(g.at(1, 1) >> 24), k, 1);
}

TEST(Shadow, DropShadowIsOffsetAndStrengthClamps) {
  Fixture f(6, 3, 1, 1, 2, 2);
  Shadow s = green_glow(0);
  s.dx = 2, s.dy = 1;
  s.a = 128;
  f.apply(s);
  EXPECT_EQ(f.at(1, 1), kRed);
  EXPECT_EQ(f.at(3, 2), 0x80008000u);  // half-transparent green two right, one down
  EXPECT_EQ(f.at(3, 1), 0u);
  // Strength multiplies the blurred alpha: 28 * 4 = 112; 28 * 20 clamps at 255.
  for (auto [strength, want] : {std::pair{4.0f, 112u}, std::pair{20.0f, 255u}}) {
    Fixture g(5, 5, 2, 2, 3, 3);
    Shadow t = green_glow();
    t.strength = strength;
    g.apply(t);
    EXPECT_NEAR(double(g.at(1, 1) >> 24), want, 1) << strength;
  }
}

TEST(Shadow, OffsetBeyondTheImageLeavesNoShadow) {
  Fixture f(4, 4, 1, 1, 3, 3);
  Shadow s = green_glow(0);
  s.dx = 100, s.dy = -100;
  f.apply(s);
  Fixture plain(4, 4, 1, 1, 3, 3);
  EXPECT_EQ(f.px, plain.px);
}

}  // namespace
}  // namespace vantorel::player::render::filters
