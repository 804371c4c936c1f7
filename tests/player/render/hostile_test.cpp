// Random garbage of every kind through every entry point: it must finish, and the canvas must
// stay valid premultiplied colour (no channel above its alpha).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "player/render/renderer.h"
#include "test_image.h"

namespace vantorel::player::render {
namespace {

// The values depend on the seed and on the order of the calls, so adding or moving a call changes
// everything drawn after it. Argument evaluation order and the standard distributions vary between
// compilers and libraries, so a failing round number need only repeat on the same build.
class Garbage {
 public:
  explicit Garbage(uint32_t seed) : rng_(seed) {}

  // A quarter of the numbers are extremes, a quarter are spread over ±1e6, and half fall in or
  // near the 33 by 27 canvas, so that many shapes still reach the pixels.
  float number() {
    static const float extremes[] = {std::numeric_limits<float>::quiet_NaN(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity(),
                                     1e30f, -1e30f, 3e38f, 1e-40f, 0.0f, -0.0f, 16.5f};
    switch (pick(4)) {
      case 0:
        // The 10 must match the length of the array above.
        return extremes[pick(10)];
      case 1:
        return std::uniform_real_distribution<float>(-1e6f, 1e6f)(rng_);
      default:
        return std::uniform_real_distribution<float>(-8, 40)(rng_);
    }
  }
  Point point() { return {number(), number()}; }
  Affine affine() {
    if (pick(3) == 0) return {number(), number(), number(), number(), number(), number()};
    // The usual numbers, -8 to 40, become a shift of -1 to 5 pixels, which leaves most shapes on
    // the canvas.
    return Affine::translate(number() / 8, number() / 8);
  }
  // From 0 to n - 1. n must be at least 1, as an empty range is undefined for the distribution.
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  uint32_t bits() { return uint32_t(rng_()); }

  Paint paint(const Image& image) {
    switch (pick(3)) {
      case 0:
        return SolidPaint{bits()};
      case 1: {
        GradientPaint g;
        g.kind = GradientKind(pick(3));
        g.spread = Spread(pick(3));
        g.interpolation = Interpolation(pick(2));
        // From 0 to 19 stops, their positions unsorted and possibly repeated.
        for (int i = pick(20); i > 0; --i) g.stops.push_back({uint8_t(bits()), bits()});
        g.focal = number();
        g.device_to_gradient = affine();
        return g;
      }
      default:
        return BitmapPaint{image, affine(), pick(2) == 0, pick(2) == 0};
    }
  }

  ColorTransform color() {
    ColorTransform c;
    if (pick(2)) return c;
    c.mul_r = number();
    c.mul_a = number() / 16;
    c.add_g = number();
    c.add_a = number();
    return c;
  }

 private:
  std::mt19937 rng_;
};

// A pixel with alpha 0 passes only if it is 0 throughout.
bool valid_premultiplied(const testing::TestImage& image) {
  for (uint32_t p : image.pixels) {
    const uint32_t a = p >> 24;
    if (((p >> 16) & 255) > a || ((p >> 8) & 255) > a || (p & 255) > a) return false;
  }
  return true;
}

TEST(Hostile, RandomGarbageFinishesAndLeavesValidPixels) {
  Garbage g(4242);
  // The texels and the canvas's first colour are themselves valid premultiplied, so a channel
  // above its alpha has to come from the drawing.
  const std::vector<uint32_t> texels = {0xff102030, 0x80400000, 0x00000000, 0xffffffff};
  const Image image{texels.data(), 2, 2, 2};
  // Shared by all rounds, so anything one round leaves in it meets the next round's input.
  Renderer renderer;
  for (int round = 0; round < 300; ++round) {
    testing::TestImage canvas(33, 27, 0x80402010);
    Mask mask = std::move(Mask::create(33, 27).value());
    DrawOptions options;
    options.transform = g.affine();
    options.quality = RasterQuality(g.pick(3));
    options.color = g.color();
    // Each side is from -5 to 34 on its own, so the clip may be inverted, empty or partly off the
    // canvas. The cast comes before the subtraction, which would wrap in unsigned arithmetic.
    if (g.pick(3) == 0) options.clip = IntRect{int(g.bits() % 40) - 5, int(g.bits() % 40) - 5,
                                               int(g.bits() % 40) - 5, int(g.bits() % 40) - 5};
    std::vector<Edge> edges;
    for (int i = g.pick(40); i > 0; --i) {
      // Styles go up to 5 but there are at most 4 paints, so edges often name a paint that is not
      // there.
      const uint16_t f0 = uint16_t(g.pick(6)), f1 = uint16_t(g.pick(6));
      edges.push_back(g.pick(2) ? Edge::line(g.point(), g.point(), f0, f1)
                                : Edge::quad(g.point(), g.point(), g.point(), f0, f1));
    }
    std::vector<Paint> paints;
    for (int i = g.pick(5); i > 0; --i) paints.push_back(g.paint(image));
    // A path may be empty, or begin with a line, curve or close before its first move.
    Path path;
    for (int i = g.pick(12); i > 0; --i) {
      switch (g.pick(4)) {
        case 0: path.move_to(g.point()); break;
        case 1: path.quad_to(g.point(), g.point()); break;
        case 2: path.close(); break;
        default: path.line_to(g.point()); break;
      }
    }
    const StrokeStyle style{g.number() / 4, Cap(g.pick(3)), Cap(g.pick(3)), Join(g.pick(3)),
                            g.number()};
    renderer.fill_mask(mask, edges, options);
    renderer.stroke_mask(mask, path, style, options);
    // Set only after both mask calls, so the mask is never drawn through itself.
    if (g.pick(2)) options.mask = &mask;
    renderer.fill(canvas.canvas(), edges, paints, options);
    renderer.stroke(canvas.canvas(), path, style, g.paint(image), options);
    ASSERT_TRUE(valid_premultiplied(canvas)) << "round " << round;
  }
}

}  // namespace
}  // namespace vantorel::player::render
