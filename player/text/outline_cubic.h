#pragma once
// Cubic Bézier curves as the quadratic segments device-font contours are made of.

#include <vector>

#include "player/text/device_font.h"

namespace vantorel::player::text {

// Appends quadratics from p0 through p1 and p2 to p3: pieces of equal parameter length, as
// many as keep each within `tolerance` (font units) of the cubic, at most 16.
void append_cubic(std::vector<OutlineSegment>& out, OutlinePoint p0, OutlinePoint p1, OutlinePoint p2,
                  OutlinePoint p3, float tolerance);

}  // namespace vantorel::player::text
