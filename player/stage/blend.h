#pragma once
// Composites an offscreen layer onto a canvas by a blend mode, for display objects placed with
// one (PlaceObject3). Both hold premultiplied ARGB; the layer is the canvas' size.

#include <cstdint>

#include "player/render/canvas.h"
#include "player/render/geometry.h"
#include "player/swf/tags.h"

namespace vantorel::player::stage {

// Alpha and Erase act on the layer below them rather than colour it: dst keeps its colour with
// its alpha multiplied by the layer's alpha (Alpha) or by its complement (Erase).
void composite(const render::Canvas& dst, const uint32_t* layer, swf::BlendMode mode,
               const render::IntRect& area);

// Alpha as Flash draws it: dst keeps its alpha where the object does not reach (coverage 0
// in the mask) and takes the object's alpha where it does, except where the object is fully
// transparent: there too the layer is left as it is (corpus blend_modes/layer_alpha, whose
// alpha gradient pads transparent over letters that Flash still shows).
void composite_alpha(const render::Canvas& dst, const uint32_t* layer, const uint8_t* coverage,
                     const render::IntRect& area);

// One pixel, for tests and for the loop above.
uint32_t blend_pixel(uint32_t dst, uint32_t src, swf::BlendMode mode);

}  // namespace vantorel::player::stage
