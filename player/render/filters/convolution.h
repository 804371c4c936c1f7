#pragma once
// The convolution filter: every pixel becomes the sum of its neighbours under a matrix,
// divided by the divisor, plus the bias, on straight colour, clamped. Outside the image the
// edge pixels repeat (clamp) or the default colour stands in; preserve_alpha keeps each
// pixel's alpha and convolves the colour only.

#include <vector>

#include "player/render/canvas.h"
#include "player/render/filters/filter.h"

namespace vantorel::player::render::filters {

// Matrices larger than this along either axis are not applied (Flash draws at most 15 x 15).
constexpr int kMaxConvolution = 15;

// False when the matrix is empty, too large or does not match its size: the image is kept.
bool convolve(const Canvas& image, const ConvolutionFilter& f, std::vector<uint32_t>& scratch);

}  // namespace vantorel::player::render::filters
