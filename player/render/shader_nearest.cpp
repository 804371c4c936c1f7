#include "player/render/shader.h"

#include <algorithm>
#include <cmath>

#include "player/render/shader_util.h"

namespace vantorel::player::render {

// The nearest texel: the one whose square holds (u, v).
uint32_t Shader::sample_nearest(float u, float v) const {
  constexpr float kLimit = shading::kTexelLimit;
  return texel(int(std::floor(shading::bounded(u, kLimit))), int(std::floor(shading::bounded(v, kLimit))));
}

// A row of nearest texels where v stays put (an unrotated image): one texel row, and u stepped
// and brought into it without a division a pixel.
void Shader::shade_nearest_row(int64_t fu, int64_t fv, int64_t step_u, int length,
                               uint32_t* out) const {
  const int w = image_.width, j = int(fv >> 16);
  if (!repeat_) {
    const uint32_t* row = image_.row(std::clamp(j, 0, image_.height - 1));
    int k = 0;
    if (step_u > 0) {
      // Left of the image, then inside it without clamping (as many pixels as stay inside),
      // then right of it.
      for (; k < length && fu < 0; ++k, fu += step_u) out[k] = row[0];
      const int64_t room = (int64_t(w) << 16) - fu;
      const int inside = room <= 0 ? 0 : int(std::min<int64_t>(length - k, (room + step_u - 1) / step_u));
      for (const int end = k + inside; k < end; ++k, fu += step_u) out[k] = row[fu >> 16];
    }
    for (; k < length; ++k, fu += step_u) out[k] = row[std::clamp(int(fu >> 16), 0, w - 1)];
    return;
  }
  const uint32_t* row = image_.row(shading::wrap(j, image_.height));
  // u within one period of the image: its texel is (fu >> 16) mod w, as wrap() gives it.
  const int64_t period = int64_t(w) << 16;
  const int64_t step = step_u % period;
  int64_t u = fu % period;
  if (u < 0) u += period;
  if (step >= 0) {
    for (int k = 0; k < length; ++k) {
      out[k] = row[u >> 16];
      u += step;
      if (u >= period) u -= period;
    }
  } else {
    for (int k = 0; k < length; ++k) {
      out[k] = row[u >> 16];
      u += step;
      if (u < 0) u += period;
    }
  }
}

// A span of nearest texels in 16.16 fixed point, u and v stepping by step_u and step_v.
void Shader::shade_nearest_fixed(int64_t fu, int64_t fv, int64_t step_u, int64_t step_v,
                                 int length, uint32_t* out) const {
  if (step_v == 0) return shade_nearest_row(fu, fv, step_u, length, out);
  for (int k = 0; k < length; ++k, fu += step_u, fv += step_v) {
    const int i = int(fu >> 16), j = int(fv >> 16);
    if (i >= 0 && j >= 0 && i < image_.width && j < image_.height) {
      out[k] = image_.row(j)[i];
    } else {
      out[k] = texel(i, j);
    }
  }
}

}  // namespace vantorel::player::render
