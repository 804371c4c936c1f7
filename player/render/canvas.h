#pragma once
// Views of pixel memory the renderer reads and writes. Pixels are premultiplied ARGB, one
// uint32_t 0xAARRGGBB each (Frame's layout, Cairo's ARGB32, QImage's ARGB32_Premultiplied).
// A view does not own its memory.

#include <cstdint>

#include "player/player.h"

namespace vantorel::player::render {

// A writable target. stride is in pixels (not bytes) and at least width.
struct Canvas {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  uint32_t* row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
};

// A read-only image used as a bitmap paint.
struct Image {
  const uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  const uint32_t* row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * stride; }
};

inline Canvas canvas_of(Frame& frame) {
  return {frame.pixels.data(), frame.width, frame.height, frame.width};
}

}  // namespace vantorel::player::render
