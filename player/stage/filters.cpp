#include "player/stage/filters.h"

#include <algorithm>
#include <cmath>

#include "player/base/bit_reader.h"
#include "player/base/byte_reader.h"

namespace vantorel::player::stage {

namespace {

// Blur boxes wider than this (device pixels) are narrowed: the work stays bounded.
constexpr int kMaxBox = 255;
constexpr int kMaxPasses = 15;
constexpr size_t kMaxFilters = 32;

swf::Rgba rgba(ByteReader& r) {
  swf::Rgba c;
  c.r = r.u8();
  c.g = r.u8();
  c.b = r.u8();
  c.a = r.u8();
  return c;
}

float fixed16(ByteReader& r) { return static_cast<float>(r.fixed16().to_double()); }
float fixed8(ByteReader& r) { return static_cast<float>(r.fixed8().to_double()); }

// The blur, angle, distance and strength block glows, shadows and bevels share; flags follow.
GlowFilter shadow_like(ByteReader& r, bool has_angle) {
  GlowFilter g;
  g.blur.blur_x = fixed16(r);
  g.blur.blur_y = fixed16(r);
  if (has_angle) {
    g.angle = fixed16(r);
    g.distance = fixed16(r);
  }
  g.strength = fixed8(r);
  uint8_t flags = r.u8();
  g.inner = flags & 0x80;
  g.knockout = flags & 0x40;
  g.composite_source = flags & 0x20;
  g.blur.passes = flags & 0x1f;
  return g;
}

// Reads one filter; false when the list cannot be read further.
bool read_one(ByteReader& r, std::vector<Filter>& out) {
  uint8_t id = r.u8();
  switch (id) {
    case 0: {  // drop shadow
      swf::Rgba c = rgba(r);
      GlowFilter g = shadow_like(r, true);
      g.color = c;
      out.push_back(g);
      break;
    }
    case 1: {  // blur
      BlurFilter b;
      b.blur_x = fixed16(r);
      b.blur_y = fixed16(r);
      b.passes = r.u8() >> 3;
      out.push_back(b);
      break;
    }
    case 2: {  // glow
      swf::Rgba c = rgba(r);
      GlowFilter g = shadow_like(r, false);
      g.color = c;
      out.push_back(g);
      break;
    }
    case 3:  // bevel: two colours, then the shared block
      r.skip(8);
      (void)shadow_like(r, true);
      break;
    case 4:
    case 7: {  // gradient glow, gradient bevel
      uint8_t n = r.u8();
      r.skip(static_cast<size_t>(n) * 5);
      (void)shadow_like(r, true);
      break;
    }
    case 5: {  // convolution
      uint8_t x = r.u8(), y = r.u8();
      r.skip(8 + static_cast<size_t>(x) * y * 4 + 4 + 1);
      break;
    }
    case 6: {  // colour matrix
      ColorMatrixFilter m;
      for (float& v : m.m) v = r.f32();
      out.push_back(m);
      break;
    }
    default:
      return false;
  }
  return r.ok();
}

uint8_t clamp8(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

void color_matrix(const ColorMatrixFilter& f, std::vector<uint32_t>& px) {
  for (uint32_t& p : px) {
    float a = float(p >> 24);
    float c[4] = {0, 0, 0, a};
    if (a > 0) {
      c[0] = float((p >> 16) & 0xff) * 255 / a;
      c[1] = float((p >> 8) & 0xff) * 255 / a;
      c[2] = float(p & 0xff) * 255 / a;
    }
    uint8_t o[4];
    for (int row = 0; row < 4; ++row) {
      const float* m = f.m + row * 5;
      o[row] = clamp8(m[0] * c[0] + m[1] * c[1] + m[2] * c[2] + m[3] * c[3] + m[4]);
    }
    uint32_t oa = o[3];
    auto pre = [oa](uint8_t v) { return (uint32_t(v) * oa + 127) / 255; };
    p = (oa << 24) | (pre(o[0]) << 16) | (pre(o[1]) << 8) | pre(o[2]);
  }
}

// One box pass along a line of `n` values `stride` apart, each channel, with a box of `box`.
void box_line(uint32_t* line, int n, int stride, int box, std::vector<uint32_t>& tmp) {
  tmp.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) tmp[i] = line[static_cast<ptrdiff_t>(i) * stride];
  int before = box / 2, after = box - 1 - before;
  uint32_t sum[4] = {0, 0, 0, 0};
  auto add = [&](int i, int sign) {
    if (i < 0 || i >= n) return;
    uint32_t v = tmp[i];
    for (int k = 0; k < 4; ++k) sum[k] += sign * ((v >> (k * 8)) & 0xff);
  };
  for (int i = -before; i <= after; ++i) add(i, 1);
  for (int i = 0; i < n; ++i) {
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k) out |= ((sum[k] + box / 2) / box) << (k * 8);
    line[static_cast<ptrdiff_t>(i) * stride] = out;
    add(i - before, -1);
    add(i + after + 1, 1);
  }
}

void blur(const BlurFilter& b, std::vector<uint32_t>& px, int w, int h, float scale) {
  int bx = std::clamp(int(std::lround(b.blur_x * scale)), 1, kMaxBox);
  int by = std::clamp(int(std::lround(b.blur_y * scale)), 1, kMaxBox);
  int passes = std::clamp(b.passes, 0, kMaxPasses);
  std::vector<uint32_t> tmp;
  for (int p = 0; p < passes; ++p) {
    if (bx > 1)
      for (int y = 0; y < h; ++y) box_line(px.data() + static_cast<size_t>(y) * w, w, 1, bx, tmp);
    if (by > 1)
      for (int x = 0; x < w; ++x) box_line(px.data() + x, h, w, by, tmp);
  }
}

void glow(const GlowFilter& g, std::vector<uint32_t>& px, int w, int h, float scale) {
  // The shape of the glow: the object's alpha, moved by the shadow's offset, then blurred.
  int dx = int(std::lround(std::cos(g.angle) * g.distance * scale));
  int dy = int(std::lround(std::sin(g.angle) * g.distance * scale));
  std::vector<uint32_t> shade(px.size(), 0);
  for (int y = 0; y < h; ++y) {
    int sy = y - dy;
    if (sy < 0 || sy >= h) continue;
    for (int x = 0; x < w; ++x) {
      int sx = x - dx;
      if (sx < 0 || sx >= w) continue;
      uint32_t a = px[static_cast<size_t>(sy) * w + sx] >> 24;
      if (g.inner) a = 255 - a;
      shade[static_cast<size_t>(y) * w + x] = a << 24;
    }
  }
  blur(g.blur, shade, w, h, scale);
  for (size_t i = 0; i < px.size(); ++i) {
    float a = float(shade[i] >> 24) / 255 * g.strength * g.color.a / 255;
    a = std::clamp(a, 0.0f, 1.0f);
    uint32_t src = px[i];
    float sa = float(src >> 24) / 255;
    if (g.inner) a *= sa;  // an inner glow stays inside the object
    uint32_t ga = clamp8(a * 255);
    auto pre = [ga](uint8_t v) { return (uint32_t(v) * ga + 127) / 255; };
    uint32_t glow_px = (ga << 24) | (pre(g.color.r) << 16) | (pre(g.color.g) << 8) | pre(g.color.b);
    if (g.knockout || !g.composite_source) {
      px[i] = g.inner ? glow_px : ((src >> 24) == 255 && g.knockout ? 0 : glow_px);
      continue;
    }
    // Outer: the object over its glow; inner: the glow over the object.
    uint32_t top = g.inner ? glow_px : src, bottom = g.inner ? src : glow_px;
    uint32_t inv = 255 - (top >> 24);
    uint32_t out = 0;
    for (int k = 0; k < 32; k += 8) {
      uint32_t v = ((top >> k) & 0xff) + (((bottom >> k) & 0xff) * inv + 127) / 255;
      out |= std::min<uint32_t>(v, 255) << k;
    }
    px[i] = out;
  }
}

}  // namespace

std::vector<Filter> read_filters(std::span<const uint8_t> list) {
  std::vector<Filter> out;
  ByteReader r(list);
  size_t n = r.u8();
  for (size_t i = 0; i < n && i < kMaxFilters && r.ok(); ++i) {
    if (!read_one(r, out)) break;
  }
  return out;
}

void apply_filters(const std::vector<Filter>& filters, std::vector<uint32_t>& layer, int width,
                   int height, float scale) {
  if (width <= 0 || height <= 0 || layer.size() < static_cast<size_t>(width) * height) return;
  for (const Filter& f : filters) {
    if (auto* m = std::get_if<ColorMatrixFilter>(&f)) color_matrix(*m, layer);
    if (auto* b = std::get_if<BlurFilter>(&f)) blur(*b, layer, width, height, scale);
    if (auto* g = std::get_if<GlowFilter>(&f)) glow(*g, layer, width, height, scale);
  }
}

}  // namespace vantorel::player::stage
