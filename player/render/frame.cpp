/*
 * Sizes a frame's packed pixel buffer and zeroes it, even at unchanged dimensions.
 */
#include "player/render/frame.h"

#include <algorithm>

namespace vantorel::player::render {

void Frame::resize(int w, int h) {
  width = std::max(w, 0);
  height = std::max(h, 0);
  pixels.assign(static_cast<size_t>(width) * height, 0);
}

}  // namespace vantorel::player::render
