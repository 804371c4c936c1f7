/*
 * Checks both side lengths before allocating a mask's zeroed values.
 */
#include "player/render/mask.h"

namespace vantorel::player::render {

Expected<Mask> Mask::create(int width, int height) {
  constexpr int kMaxSide = 16384;
  // A zero side passes, giving an empty buffer.
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
    return make_error("mask size out of range");
  return Mask(width, height);
}

}  // namespace vantorel::player::render
