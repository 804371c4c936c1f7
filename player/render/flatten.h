#pragma once
// Turns quadratic Bezier curves into line segments close enough to draw.

#include <vector>

#include "player/render/geometry.h"

namespace vantorel::player::render {

// The most segments one curve becomes: bounds the work a hostile curve can ask for.
inline constexpr int kMaxCurveSegments = 128;

// How finely curves become segments.
struct Flattening {
  float tolerance;      // the largest distance of a chord from its curve, in device pixels
  float arc_tolerance;  // the same for the round caps and joins of strokes
};

// Flash's Low quality divides each curve into equal steps of t, as few as keep the chords
// within 0.11 px of it (any count, not rounded to a power of two). Its hard edges show which
// side of a pixel centre each chord passes: a finer or a power-of-two division misplaces
// isolated edge pixels of outlined text and traced shapes. Its round caps and joins are
// coarser.
inline constexpr Flattening kFlattenLow{0.11f, 0.2f};
// Flash flattens a font's glyphs in the font's own units (1024 or 20480 to the em), so at
// text sizes their curves are all but exact on screen, even at Low (acid-chars, acid-text):
// a glyph's edge 0.04 px from a pixel centre still decides the pixel as the exact curve does.
inline constexpr Flattening kFlattenGlyphLow{0.004f, 0.2f};
inline constexpr Flattening kFlattenHigh{0.1f, 0.1f};
inline constexpr Flattening kFlattenBest{0.03f, 0.03f};

// Appends the points after p0 of a polyline within the tolerance of the curve p0-c-p1; the
// last point appended is p1. Uniform steps suffice for a quadratic: its second difference is
// constant, so the chord error of each of n steps is |p0 - 2c + p1| / (4 n^2).
void flatten_quad(Point p0, Point c, Point p1, Flattening flattening, std::vector<Point>& out);

}  // namespace vantorel::player::render
