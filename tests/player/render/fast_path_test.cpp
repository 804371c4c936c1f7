// The rasterizer's fast paths against plain per-pixel arithmetic, on random inputs (fixed
// seeds), exact equality: bitmap rows stepped in fixed point and blended four lanes at a time,
// colour transforms on bitmaps through tables, Low-quality ramp blends through their table,
// and Layers' shortcuts for opaque colours and full coverage.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "player/render/blend.h"
#include "player/render/layers.h"
#include "player/render/pixel.h"
#include "player/render/ramp.h"
#include "player/render/shader.h"

namespace vantorel::player::render {
namespace {

uint32_t random_premultiplied(std::mt19937& rng) {
  const uint32_t argb = uint32_t(rng());
  // Opaque half the time, as most texels and colours are.
  return premultiply(rng() % 2 ? argb | 0xff000000u : argb);
}

// A bitmap shaded a span at a time must give what it gives pixel by pixel. The maps are exact
// in float (16 fractional bits, small enough), so both walk the same 16.16 coordinates; single
// pixels take the scalar code, spans the row paths and their vector steps.
TEST(FastPaths, BitmapSpansMatchSinglePixels) {
  std::mt19937 rng(2024);
  const int w = 23, h = 9;
  std::vector<uint32_t> texels(size_t(w) * h);
  for (uint32_t& t : texels) t = random_premultiplied(rng);
  const Image image{texels.data(), w, h, w};
  auto fine = [&](int lo, int hi) { return float(lo + int(rng() % uint32_t(hi - lo))) / 32768.0f; };
  // Texels per pixel along x, besides random ones below 1.3: minified past the row path's
  // limit, and mirrored.
  const float coarse[] = {2.625f, 3.5f, -1.25f};
  for (const bool smooth : {false, true}) {
    for (const bool repeat : {false, true}) {
      for (int map_trial = 0; map_trial < 40; ++map_trial) {
        const float a = map_trial < 3 ? coarse[map_trial] : fine(-42000, 42000);
        // Starting left of, inside or right of the image.
        const Affine map{a, 0, 0, fine(1000, 42000), fine(-64 * 32768, 64 * 32768) / 2, fine(-8 * 32768, 8 * 32768) / 2};
        const Shader shader(BitmapPaint{image, map, repeat, smooth}, ColorTransform{}, false);
        for (int trial = 0; trial < 6; ++trial) {
          const int x = int(rng() % 40), y = int(rng() % 40), length = 1 + int(rng() % 150);
          std::vector<uint32_t> span(static_cast<size_t>(length)), single(1);
          shader.shade(x, y, length, span.data());
          for (int k = 0; k < length; ++k) {
            shader.shade(x + k, y, 1, single.data());
            ASSERT_EQ(span[size_t(k)], single[0]) << "smooth " << smooth << " repeat " << repeat
                                                  << " map " << map_trial << " at " << x + k << "," << y;
          }
        }
      }
    }
  }
}

// A turned smooth bitmap: each pixel blends its four texels, each channel vertically
// ((top * (256 - wv) + bottom * wv) >> 8 for both columns) and then horizontally, at the
// pixel's 16.16 coordinates (pixel centre, half a texel back, stepped from the span's start);
// texels beyond the image clamp to its edge or repeat.
TEST(FastPaths, TurnedBitmapsBlendFourTexelsPerChannel) {
  std::mt19937 rng(31);
  const int w = 17, h = 11;
  std::vector<uint32_t> texels(size_t(w) * h);
  for (uint32_t& t : texels) t = random_premultiplied(rng);
  std::uniform_real_distribution<float> entry(-1.4f, 1.4f), offset(-20, 30);
  for (const bool repeat : {false, true}) {
    for (int trial = 0; trial < 60; ++trial) {
      const Affine m{entry(rng), entry(rng), entry(rng), entry(rng), offset(rng), offset(rng)};
      if (m.b == 0) continue;
      const Shader shader(BitmapPaint{Image{texels.data(), w, h, w}, m, repeat, true}, ColorTransform{}, false);
      const int x = int(rng() % 30), y = int(rng() % 30), length = 1 + int(rng() % 60);
      std::vector<uint32_t> out(static_cast<size_t>(length));
      shader.shade(x, y, length, out.data());
      const float u = m.a * (float(x) + 0.5f) + m.c * (float(y) + 0.5f) + m.tx - 0.5f;
      const float v = m.b * (float(x) + 0.5f) + m.d * (float(y) + 0.5f) + m.ty - 0.5f;
      const int64_t fu = std::llround(double(u) * 65536), fv = std::llround(double(v) * 65536);
      const int64_t su = std::llround(double(m.a) * 65536), sv = std::llround(double(m.b) * 65536);
      auto at = [&](int64_t i, int64_t j) {
        if (repeat) {
          i = ((i % w) + w) % w;
          j = ((j % h) + h) % h;
        } else {
          i = std::clamp<int64_t>(i, 0, w - 1);
          j = std::clamp<int64_t>(j, 0, h - 1);
        }
        return texels[size_t(j * w + i)];
      };
      for (int k = 0; k < length; ++k) {
        const int64_t pu = fu + k * su, pv = fv + k * sv;
        const int64_t i = pu >> 16, j = pv >> 16;
        const uint32_t wu = uint32_t(pu >> 8) & 255, wv = uint32_t(pv >> 8) & 255;
        uint32_t expected = 0;
        for (int shift = 0; shift < 32; shift += 8) {
          auto ch = [&](uint32_t p) { return (p >> shift) & 255; };
          const uint32_t left = (ch(at(i, j)) * (256 - wv) + ch(at(i, j + 1)) * wv) >> 8;
          const uint32_t right = (ch(at(i + 1, j)) * (256 - wv) + ch(at(i + 1, j + 1)) * wv) >> 8;
          expected |= ((left * (256 - wu) + right * wu) >> 8) << shift;
        }
        ASSERT_EQ(out[size_t(k)], expected) << "repeat " << repeat << " trial " << trial << " pixel " << k;
      }
    }
  }
}

// A colour transform on a bitmap goes through tables; it must be the transform itself on each
// straight texel, premultiplied again.
TEST(FastPaths, TransformedBitmapsMatchTheTransformPerTexel) {
  std::mt19937 rng(5);
  // Rows of 64 pixels: the first 256 pixels go without the tables, the rest through them.
  const int w = 64, h = 12;
  std::vector<uint32_t> texels(size_t(w) * h);
  for (uint32_t& t : texels) t = random_premultiplied(rng);
  std::uniform_real_distribution<float> mul(-0.5f, 2.0f), add(-300, 300);
  for (int trial = 0; trial < 40; ++trial) {
    ColorTransform ct{mul(rng), mul(rng), mul(rng), mul(rng), add(rng), add(rng), add(rng), add(rng)};
    if (trial % 4 == 0) ct.add_a = 0, ct.mul_a = 1;  // opaque texels stay opaque
    // Texel for pixel, nearest.
    const Shader shader(BitmapPaint{Image{texels.data(), w, h, w}, Affine{}, false, false}, ct, false);
    std::vector<uint32_t> out(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
      shader.shade(0, y, w, out.data());
      for (int x = 0; x < w; ++x) {
        const uint32_t texel = texels[size_t(y * w + x)];
        ASSERT_EQ(out[size_t(x)], premultiply(ct.apply(unpremultiply(texel)))) << "trial " << trial << " texel " << std::hex << texel;
      }
    }
  }
}

// Low quality blends the two ramp entries around a position, each channel
// (a * (256 - w) + b * w + 128) / 256 with a the entry below (i = (p - 128) >> 8, w its low
// byte), the end entries alone beyond their centres; p spread into 0..65535 first. A linear
// gradient's row takes p from 16.16 fixed point, as below.
uint32_t reference_blend(const Ramp& ramp, Spread spread, int p) {
  switch (spread) {
    case Spread::Pad:
      p = std::clamp(p, 0, 65535);
      break;
    case Spread::Repeat:
      p &= 65535;
      break;
    case Spread::Reflect:
      p &= 131071;
      if (p > 65535) p = 131071 - p;
      break;
  }
  const int f = p - 128;
  if (f < 0) return ramp.colors[0];
  if (f >= 255 * 256) return ramp.colors[255];
  const uint32_t a = ramp.colors[size_t(f >> 8)], b = ramp.colors[size_t(f >> 8) + 1], w = uint32_t(f & 255);
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t c = (((a >> shift) & 255) * (256 - w) + ((b >> shift) & 255) * w + 128) >> 8;
    out |= c << shift;
  }
  return out;
}

TEST(FastPaths, LowQualityRampBlendsMatchPerChannelArithmetic) {
  std::mt19937 rng(77);
  // Besides random rows, rows stepping a 65536th of an entry a pixel across the first and the
  // last entry's centre, either way, padded: every position there, the edges included.
  const double centres[] = {128.0 * 65536, (128.0 + 255 * 256) * 65536};
  for (int trial = 0; trial < 64; ++trial) {
    GradientPaint g;
    g.spread = trial < 60 ? Spread(trial % 3) : Spread::Pad;
    const int stops = 2 + int(rng() % 5);
    for (int s = 0; s < stops; ++s) g.stops.push_back({uint8_t(s * 255 / (stops - 1)), uint32_t(rng())});
    // From a fraction of a pixel an entry to several entries a pixel, either way, offset so
    // spans run past both ends of the square.
    float scale = std::uniform_real_distribution<float>(0.02f, 3.0f)(rng) * (rng() % 2 ? 1 : -1);
    float offset = std::uniform_real_distribution<float>(-2500, 2500)(rng);
    if (trial >= 60) {
      const double sign = trial % 2 ? 1 : -1, unit = double(kGradientHalfSize) / (32768.0 * 65536);
      scale = float(sign * unit);
      offset = float(((centres[(trial - 60) / 2] - sign * 300) / (32768.0 * 65536) - 1) * kGradientHalfSize);
    }
    g.device_to_gradient = Affine{scale, 0, 0, 1, offset, 0};
    const Ramp ramp = build_ramp(g, ColorTransform{});
    const Shader shader(g, ColorTransform{}, true);
    const int x = trial < 60 ? int(rng() % 200) : 0, length = trial < 60 ? 1 + int(rng() % 700) : 700;
    std::vector<uint32_t> out(static_cast<size_t>(length));
    shader.shade(x, 0, length, out.data());
    const float gx = scale * (float(x) + 0.5f) + offset;
    int64_t position = std::llround((double(gx) / kGradientHalfSize + 1) * 32768 * 65536);
    const int64_t step = std::llround(double(scale) / kGradientHalfSize * 32768 * 65536);
    for (int k = 0; k < length; ++k, position += step) {
      ASSERT_EQ(out[size_t(k)], reference_blend(ramp, g.spread, int(position >> 16)))
          << "trial " << trial << " pixel " << k << " position " << (position >> 16);
    }
  }
}

// Layers as plain per-pixel arithmetic: each held pixel keeps the part of it covered and the
// colour on that part, in floats, and is written out once covered all over or at the end.
struct ReferenceLayers {
  struct Held {
    bool held = false;
    float c[4] = {0, 0, 0, 0};
    float covered = 0;
  };
  std::vector<uint32_t>& canvas;
  std::vector<Held> pixels = std::vector<Held>(canvas.size());

  static float channel(uint32_t p, int k) { return float((p >> (8 * k)) & 255); }
  static uint32_t pack(const float c[4]) {
    int v[4];
    for (int k = 0; k < 4; ++k) v[k] = int(std::clamp(c[k] + 0.5f, 0.0f, 255.0f));
    uint32_t p = uint32_t(v[3]) << 24;
    for (int k = 0; k < 3; ++k) p |= uint32_t(std::min(v[k], v[3])) << (8 * k);
    return p;
  }
  uint32_t resolved(size_t i) const {
    const Held& h = pixels[i];
    float c[4];
    for (int k = 0; k < 4; ++k) c[k] = h.c[k] + (1.0f - h.covered) * channel(canvas[i], k);
    return pack(c);
  }
  void add(size_t i, uint8_t coverage, uint32_t color) {
    Held& h = pixels[i];
    if (coverage == 0) return;
    if (coverage == 255) {
      canvas[i] = blend_over(h.held ? resolved(i) : canvas[i], color, 255);
      h.held = false;
      return;
    }
    if (!h.held) h = Held{true, {0, 0, 0, 0}, 0};
    const float cov = float(coverage) / 255.0f, alpha = channel(color, 3) * (1.0f / 255.0f);
    const float over = std::max(0.0f, cov + h.covered - 1.0f), bare = cov - over;
    for (int k = 0; k < 4; ++k) {
      const float s = channel(color, k);
      if (over > 0) h.c[k] = h.c[k] * (1.0f - over * alpha / h.covered) + over * s;
      h.c[k] += bare * (s + (1.0f - alpha) * channel(canvas[i], k));
    }
    h.covered += bare;
    if (over > 0 || h.covered >= 1.0f) {
      canvas[i] = resolved(i);
      h.held = false;
    }
  }
  void finish() {
    for (size_t i = 0; i < pixels.size(); ++i) {
      if (pixels[i].held) canvas[i] = resolved(i);
    }
  }
};

TEST(FastPaths, LayersMatchPerPixelArithmetic) {
  std::mt19937 rng(9);
  const int w = 37, h = 6;
  for (int trial = 0; trial < 40; ++trial) {
    std::vector<uint32_t> ours(size_t(w) * h), theirs;
    for (uint32_t& p : ours) p = random_premultiplied(rng);
    theirs = ours;
    Layers layers;
    const Canvas canvas{ours.data(), w, h, w};
    // A band inside the canvas, as the renderer draws shapes.
    const IntRect area{1, 1, w - 2, h};
    layers.begin(canvas, area);
    ReferenceLayers reference{theirs};
    for (int style = 0; style < 6; ++style) {
      // Solid (opaque or not) or one colour a pixel; coverage in runs of 0, 255 and partial
      // values, handed over as spans or as runs of one value.
      const bool solid = rng() % 2;
      const uint32_t color = random_premultiplied(rng);
      for (int y = area.y0; y < area.y1; ++y) {
        const int length = area.x1 - area.x0;
        std::vector<uint8_t> coverage(static_cast<size_t>(length));
        std::vector<uint32_t> colors(static_cast<size_t>(length));
        for (int i = 0; i < length;) {
          const int run = 1 + int(rng() % 6), kind = int(rng() % 3);
          for (int k = 0; k < run && i < length; ++k, ++i) {
            coverage[size_t(i)] = kind == 0 ? 0 : kind == 1 ? 255 : uint8_t(1 + rng() % 254);
            colors[size_t(i)] = random_premultiplied(rng);
          }
        }
        const uint32_t* per_pixel = solid ? nullptr : colors.data();
        if (rng() % 3 == 0) {
          const uint8_t value = coverage[0];
          layers.add_run(y, area.x0, length, value, per_pixel, color);
          std::fill(coverage.begin(), coverage.end(), value);
        } else {
          layers.add(y, area.x0, length, coverage.data(), per_pixel, color);
        }
        for (int i = 0; i < length; ++i) {
          reference.add(size_t(y) * w + size_t(area.x0 + i), coverage[size_t(i)], solid ? color : colors[size_t(i)]);
        }
      }
    }
    layers.resolve();
    reference.finish();
    for (size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], theirs[i]) << "trial " << trial << " pixel " << i;
  }
}

}  // namespace
}  // namespace vantorel::player::render
