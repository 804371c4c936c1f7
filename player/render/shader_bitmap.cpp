#include "player/render/shader.h"

#include <algorithm>
#include <cmath>

#include "player/render/pixel.h"
#include "player/render/shader_util.h"

namespace vantorel::player::render {

namespace {

// True when a device pixel spans more than one texel along both device axes.
bool drawn_smaller(const Affine& device_to_image) {
  const Affine& m = device_to_image;
  return m.a * m.a + m.b * m.b > 1 && m.c * m.c + m.d * m.d > 1;
}

}  // namespace

void Shader::set_bitmap(const BitmapPaint& b, bool low_quality) {
  kind_ = Kind::Bitmap;
  image_ = b.image;
  to_paint_ = b.device_to_image;
  repeat_ = b.repeat;
  // Low quality samples the nearest texel, except that a smoothed bitmap drawn smaller than
  // its texels is still filtered, as Flash mip-maps it (corpus acid-large, a photo zoomed
  // from 0.2 to 0.9 px a texel, matches only so).
  smooth_ = b.smooth && (!low_quality || drawn_smaller(to_paint_));
  invisible_ = image_.pixels == nullptr || image_.width <= 0 || image_.height <= 0 ||
               image_.stride < image_.width;
  opaque_ = false;
}

// The span in 16.16 fixed point, stepping without floor() per pixel; false (nothing done) when
// its coordinates are too far out for that.
bool Shader::shade_bitmap_fixed(float u, float v, float du, float dv, int length,
                                uint32_t* out) const {
  const float u_end = u + du * float(length), v_end = v + dv * float(length);
  for (float c : {u, v, u_end, v_end}) {
    if (!(std::fabs(c) < shading::kTexelLimit)) return false;
  }
  if (smooth_) {
    u -= 0.5f;
    v -= 0.5f;
  }
  const int64_t fu = std::llround(double(u) * 65536), fv = std::llround(double(v) * 65536);
  const int64_t step_u = std::llround(double(du) * 65536), step_v = std::llround(double(dv) * 65536);
  if (smooth_) {
    shade_smooth_fixed(fu, fv, step_u, step_v, length, out);
  } else {
    shade_nearest_fixed(fu, fv, step_u, step_v, length, out);
  }
  return true;
}

void Shader::shade_bitmap(int x, int y, int length, uint32_t* out) const {
  if (invisible_) {
    std::fill(out, out + length, 0u);
    return;
  }
  const Affine& m = to_paint_;
  float u = m.a * (float(x) + 0.5f) + m.c * (float(y) + 0.5f) + m.tx;
  float v = m.b * (float(x) + 0.5f) + m.d * (float(y) + 0.5f) + m.ty;
  if (!shade_bitmap_fixed(u, v, m.a, m.b, length, out)) {
    if (smooth_) {
      for (int i = 0; i < length; ++i, u += m.a, v += m.b) out[i] = sample_bilinear(u, v);
    } else {
      for (int i = 0; i < length; ++i, u += m.a, v += m.b) out[i] = sample_nearest(u, v);
    }
  }
  if (!color_.identity()) transform_colors(length, out);
}

// The transform works on each channel alone, so a table of what it makes of each value
// replaces its float maths and rounding calls a pixel. An opaque texel (most are) always
// comes out with one alpha, so a second table holds its channels already premultiplied.
// The table costs what 256 pixels do, so the first pixels of a bitmap go without.
void Shader::transform_colors(int length, uint32_t* out) const {
  if (transform_table_.empty() && (untabled_pixels_ += int64_t(length)) < 256) {
    for (int i = 0; i < length; ++i) out[i] = premultiply(color_.apply(unpremultiply(out[i])));
    return;
  }
  if (transform_table_.empty()) {
    transform_table_.resize(512);
    for (uint32_t v = 0; v < 256; ++v) transform_table_[v] = color_.apply(v * 0x01010101u);
    const uint32_t alpha = transform_table_[255] & 0xff000000u;
    for (uint32_t v = 0; v < 256; ++v) transform_table_[256 + v] = premultiply(alpha | (transform_table_[v] & 0x00ffffffu));
  }
  const uint32_t* t = transform_table_.data();
  const uint32_t* opaque = t + 256;
  for (int i = 0; i < length; ++i) {
    const uint32_t p = out[i];
    if (alpha_of(p) == 255) {
      out[i] = (opaque[(p >> 16) & 255] & 0xffff0000u) | (opaque[(p >> 8) & 255] & 0x0000ff00u) |
               (opaque[p & 255] & 0x000000ffu);
      continue;
    }
    const uint32_t s = unpremultiply(p);
    out[i] = premultiply((t[s >> 24] & 0xff000000u) | (t[(s >> 16) & 255] & 0x00ff0000u) |
                         (t[(s >> 8) & 255] & 0x0000ff00u) | (t[s & 255] & 0x000000ffu));
  }
}

}  // namespace vantorel::player::render
