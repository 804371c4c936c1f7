#pragma once
// The colour matrix filter: a 4x5 matrix over straight (not premultiplied) colour, rows for
// red, green, blue and alpha, the fifth column an offset in 0..255 units; results clamp.

#include "player/render/canvas.h"

namespace vantorel::player::render::filters {

void color_matrix(const Canvas& image, const float (&matrix)[20]);

// One premultiplied pixel, for tests and the loop above.
uint32_t color_matrix_pixel(uint32_t argb, const float (&matrix)[20]);

}  // namespace vantorel::player::render::filters
