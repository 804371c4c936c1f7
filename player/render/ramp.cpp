#include "player/render/ramp.h"

#include <algorithm>
#include <cmath>

#include "player/render/pixel.h"

namespace vantorel::player::render {

namespace {

struct Stop {
  int ratio;
  float c[4];  // a, r, g, b in 0..255 (r, g, b in linear light when interpolating so)
};

float to_linear(float v) {
  const float s = v / 255.0f;
  return 255.0f * (s <= 0.04045f ? s / 12.92f : std::pow((s + 0.055f) / 1.055f, 2.4f));
}

float to_srgb(float v) {
  const float l = std::clamp(v / 255.0f, 0.0f, 1.0f);
  return 255.0f * (l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1 / 2.4f) - 0.055f);
}

uint32_t pack(const float c[4], bool linear) {
  auto q = [](float v) { return uint32_t(std::clamp(std::lround(v), 0L, 255L)); };
  const float r = linear ? to_srgb(c[1]) : c[1];
  const float g = linear ? to_srgb(c[2]) : c[2];
  const float b = linear ? to_srgb(c[3]) : c[3];
  return q(c[0]) << 24 | q(r) << 16 | q(g) << 8 | q(b);
}

}  // namespace

Ramp build_ramp(const GradientPaint& gradient, const ColorTransform& color) {
  Ramp ramp;
  const size_t count = std::min(gradient.stops.size(), kMaxGradientStops);
  if (count == 0) {
    ramp.opaque = false;
    return ramp;
  }
  const bool linear = gradient.interpolation == Interpolation::LinearRgb;
  const bool identity = color.identity();
  Stop stops[kMaxGradientStops];
  for (size_t i = 0; i < count; ++i) {
    const uint32_t argb = gradient.stops[i].argb;
    Stop& s = stops[i];
    // A run of equal ratios spreads over consecutive entries, one stop each.
    const int ratio = gradient.stops[i].ratio;
    s.ratio = (i > 0 && ratio == gradient.stops[i - 1].ratio) ? std::min(255, stops[i - 1].ratio + 1)
                                                               : ratio;
    s.c[0] = float(argb >> 24);
    for (int k = 1; k < 4; ++k) {
      const float v = float((argb >> (24 - 8 * k)) & 255);
      s.c[k] = linear ? to_linear(v) : v;
    }
  }
  for (int i = 0; i < 256; ++i) {
    // The first stop, in the order given, whose ratio is at least i; all before it are below.
    size_t k = 0;
    while (k < count && stops[k].ratio < i) ++k;
    float c[4];
    if (k == 0 || k == count) {
      const Stop& only = stops[k == 0 ? 0 : count - 1];
      std::copy(only.c, only.c + 4, c);
    } else {
      const Stop& a = stops[k - 1];
      const Stop& b = stops[k];
      const float t = float(i - a.ratio) / float(b.ratio - a.ratio);
      if (linear) {
        for (int j = 0; j < 4; ++j) c[j] = a.c[j] + (b.c[j] - a.c[j]) * t;
      } else {
        // Whole numbers, rounded down, as Flash's entries are (from_shumway/gradient and
        // simple_shapes/gradients match only so): a float lerp could land a hair below a stop.
        const int span = b.ratio - a.ratio, into = i - a.ratio;
        for (int j = 0; j < 4; ++j) {
          c[j] = float((int(a.c[j]) * (span - into) + int(b.c[j]) * into) / span);
        }
      }
    }
    const uint32_t straight = pack(c, linear);
    ramp.colors[size_t(i)] = premultiply(identity ? straight : color.apply(straight));
    if ((ramp.colors[size_t(i)] >> 24) != 255) ramp.opaque = false;
  }
  return ramp;
}

}  // namespace vantorel::player::render
