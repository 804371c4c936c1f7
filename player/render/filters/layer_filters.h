#pragma once
// Filters over a canvas-sized offscreen layer an object was drawn into: the object's drawn
// bounds, grown by the filters' reach and kept inside `area`, are filtered in place.

#include <span>

#include "player/render/canvas.h"
#include "player/render/geometry.h"
#include "player/swf/filters.h"

namespace vantorel::player::render::filters {

// The bounds of the pixels that are not fully transparent, inside area (empty if none).
IntRect drawn_bounds(const Canvas& layer, const IntRect& area);

// scale: device pixels per movie pixel. False when the filters were too costly for the
// object's size and the layer was left as drawn.
bool filter_layer(const Canvas& layer, const IntRect& area, std::span<const swf::Filter> filters,
                  float scale);

}  // namespace vantorel::player::render::filters
