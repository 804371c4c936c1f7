#pragma once
// What both device-font sources do to outlines: cubic Bézier curves become the quadratic
// segments contours are made of, and a glyph from another font is scaled to the request's em.

#include <vector>

#include "player/text/device_font.h"

namespace vantorel::player::text {

// Appends quadratics from p0 through p1 and p2 to p3: pieces of equal parameter length, as
// many as keep each within `tolerance` (font units) of the cubic, at most 16.
void append_cubic(std::vector<OutlineSegment>& out, OutlinePoint p0, OutlinePoint p1, OutlinePoint p2,
                  OutlinePoint p3, float tolerance);

// The glyph, its advance and outline times k.
DeviceGlyph scaled_glyph(DeviceGlyph g, float k);

}  // namespace vantorel::player::text
