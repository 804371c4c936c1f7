#pragma once
// A display object's filter list (PlaceObject3) applied to the image the object was drawn
// into, in order, each filter taking the previous one's result.
//
//   FilterReach r = filter_reach(filters, scale);       // grow the object's bounds by r
//   apply_filters(image_of_those_bounds, filters, scale, scratch);
//
// `scale` is device pixels per movie pixel: shadow and bevel distances grow with it, blur
// widths as (blur - 1) * scale + 1 (see blur_size).

#include <cstdint>
#include <span>
#include <vector>

#include "player/render/canvas.h"
#include "player/render/filters/shadow.h"
#include "player/render/filters/filter.h"

namespace vantorel::player::render::filters {

// How far the filters spread an image beyond its bounds, in device pixels.
struct FilterReach {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Work that one object's filters may cost (pixels times box passes); an image that would
// cost more is left unfiltered, so a hostile movie cannot make a frame take seconds.
// About 0.2 s at the measured 170 million pixel passes a second (filters_bench); a full-HD
// object blurred at quality 3 costs 15 million.
constexpr uint64_t kMaxFilterWork = uint64_t{1} << 25;
// And all the filtered objects of one frame together (see filter_layer).
constexpr uint64_t kMaxFrameFilterWork = uint64_t{1} << 26;
// Filters of one object beyond this many are ignored.
constexpr size_t kMaxFilters = 16;

struct FilterScratch {
  std::vector<uint32_t> line;
  ShadowScratch shadow;
};

FilterReach filter_reach(std::span<const Filter> filters, float scale);

// True when what the filters make near a pixel depends on where the object's image ends, not
// only on the pixels within their reach: a convolution (its edge pixels clamp or take a
// colour) or a colour matrix (its offsets colour transparent pixels up to the image's edge).
bool bounded_by_image(std::span<const Filter> filters);

// The margin Flash gives the bitmap it filters an object in, in device pixels: a blur of
// width w (one pass) adds w on every side, twice what it spreads, and a shadow or bevel its
// offset too. Beyond one pass the margin is taken as w * (passes + 1) / 2, which is at least
// the spread. Only where the bitmap's corner falls depends on it (see filtered_shift).
FilterReach filter_margin(std::span<const Filter> filters, float scale);

// The work apply_filters would do on width x height pixels.
uint64_t filter_work(std::span<const Filter> filters, int width, int height);

// False (and the image untouched) when the work is over kMaxFilterWork.
bool apply_filters(const Canvas& image, std::span<const Filter> filters, float scale,
                   FilterScratch& scratch);

}  // namespace vantorel::player::render::filters
