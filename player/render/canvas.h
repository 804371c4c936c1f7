#pragma once
// Views of pixel memory the renderer reads and writes. Pixels are premultiplied ARGB, one
// uint32_t 0xAARRGGBB each (Frame's layout, Cairo's ARGB32, QImage's ARGB32_Premultiplied).
// A view does not own its memory.

#include <cstddef>
#include <cstdint>

#include "player/render/frame.h"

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

// The frame's pixels as a canvas; an empty canvas (drawing does nothing) when the frame's
// buffer does not hold width x height pixels.
inline Canvas canvas_of(Frame& frame) {
  if (frame.width <= 0 || frame.height <= 0 ||
      frame.pixels.size() < static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
    return {};
  return {frame.pixels.data(), frame.width, frame.height, frame.width};
}

}  // namespace vantorel::player::render
