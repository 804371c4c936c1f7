#pragma once
// A slow rasterizer that is easy to trust: 16 x 16 point samples per pixel, each inside when
// the nonzero winding of the line segments around it is not 0. The fast one is checked
// against it.

#include <cstdint>
#include <span>

#include "player/render/line_list.h"
#include "test_image.h"

namespace vantorel::player::render::testing {

// Coverage of each pixel of a width x height area in 0..256 samples.
// Coverage of each pixel of a width x height area in 0..samples^2 hits; samples per axis,
// so 1 takes the pixel centre alone.
std::vector<int> reference_coverage(const LineList& lines, int width, int height,
                                    int samples = 16, FillRule rule = FillRule::NonZero);

// Composites a premultiplied colour through reference coverage, source-over.
void reference_fill(TestImage& image, const LineList& lines, uint32_t premultiplied,
                    int samples = 16);

// Composites several styles in order, each sample on its own: a sample takes each style that
// covers it over what it holds so far, and the pixel is the mean of its samples.
void reference_fill_styles(TestImage& image, std::span<const LineList> lists,
                           std::span<const uint32_t> premultiplied, int samples = 16,
                           FillRule rule = FillRule::NonZero);

}  // namespace vantorel::player::render::testing
