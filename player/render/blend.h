#pragma once
// Compositing a row of coverage onto the canvas, source-over: the last step of the pipeline.
// Runs of full coverage take a fast path four pixels at a time (simd.h); the results are
// bit-identical to blend_over pixel by pixel, which the scalar versions below are.

#include <cstdint>

namespace vantorel::player::render {

// dst[i] = src over dst[i] at coverage[i], for one premultiplied colour.
void blend_solid(uint32_t* dst, int length, const uint8_t* coverage, uint32_t color);

// The same with a colour per pixel.
void blend_colors(uint32_t* dst, int length, const uint8_t* coverage, const uint32_t* colors);

// One coverage value (1..255) over a whole run.
void blend_solid_run(uint32_t* dst, int length, uint8_t coverage, uint32_t color);
void blend_colors_run(uint32_t* dst, int length, uint8_t coverage, const uint32_t* colors);

// blend_solid and blend_colors one pixel at a time through blend_over: what the fast paths
// must match.
namespace scalar {
void blend_solid(uint32_t* dst, int length, const uint8_t* coverage, uint32_t color);
void blend_colors(uint32_t* dst, int length, const uint8_t* coverage, const uint32_t* colors);
}  // namespace scalar

}  // namespace vantorel::player::render
