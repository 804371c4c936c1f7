#pragma once
// What the shader's paint files share: bounded float-to-int conversion and the texel lookup of
// both bitmap samplings. Only the shader_*.cpp files include this.

#include <algorithm>
#include <cstdint>

#include "player/render/shader.h"

namespace vantorel::player::render::shading {

// Keeps float-to-int conversions defined for any input, NaN included (it lands on -limit).
inline float bounded(float v, float limit) {
  if (!(v > -limit)) return -limit;
  return v < limit ? v : limit;
}

// Bitmap coordinates beyond this many texels are clamped to it (or stepped in floats, not
// 16.16 fixed point); any image ends well within it.
constexpr float kTexelLimit = float(1 << 28);

// i brought into 0..n-1, repeating.
inline int wrap(int i, int n) {
  const int m = i % n;
  return m < 0 ? m + n : m;
}

}  // namespace vantorel::player::render::shading

namespace vantorel::player::render {

inline uint32_t Shader::texel(int i, int j) const {
  if (repeat_) {
    i = shading::wrap(i, image_.width);
    j = shading::wrap(j, image_.height);
  } else {
    i = std::clamp(i, 0, image_.width - 1);
    j = std::clamp(j, 0, image_.height - 1);
  }
  return image_.row(j)[i];
}

}  // namespace vantorel::player::render
