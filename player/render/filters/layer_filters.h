#pragma once
// Filters over a canvas-sized offscreen layer an object was drawn into: the object's drawn
// bounds, grown by the filters' reach and kept inside `area`, are filtered in place.

#include <cstdint>
#include <span>

#include "player/render/canvas.h"
#include "player/render/geometry.h"
#include "player/render/mask.h"
#include "player/render/paint.h"
#include "player/render/filters/filter.h"

namespace vantorel::player::render::filters {

// The bounds of the pixels that are not fully transparent, inside area (empty if none).
IntRect drawn_bounds(const Canvas& layer, const IntRect& area);

// Flash draws a filtered object into a bitmap that starts filter_margin before the corner
// (x0, y0) of the object's device bounds, and puts that bitmap on the nearest whole pixel,
// halves away from zero: the object moves by the returned shift, at most half a pixel each
// way. (A corner half a pixel past 40 with a margin of 60 lands on 40, one with a margin of
// 10 on 41, as the corpus shows.)
Point filtered_shift(float x0, float y0, std::span<const Filter> filters, float scale);

// scale: device pixels per movie pixel. budget is what the frame may still spend (start it at
// kMaxFrameFilterWork each frame); the work done is taken from it. False when the filters cost
// more than that, or than one object may, and the layer was left as drawn: the object then
// shows unfiltered rather than not at all.
bool filter_layer(const Canvas& layer, const IntRect& area, std::span<const Filter> filters,
                  float scale, uint64_t& budget);

// Applies an object's colour transform to its filtered image inside area: Flash colours
// what the filters made (a black glow on an object tinted red is red), so a filtered object
// is drawn untinted and tinted here. Transparent pixels stay so (an alpha offset does not
// fill the layer).
void color_layer(const Canvas& layer, const ColorTransform& color, const IntRect& area);

// Multiplies the layer by a clip mask's coverage inside area. A filtered object is drawn
// unmasked and masked after its filters, as Flash does: a blur does not leak out of the mask,
// and the parts of the object the mask hides still blur into what it shows.
void mask_layer(const Canvas& layer, const Mask& mask, const IntRect& area);

}  // namespace vantorel::player::render::filters
