#pragma once
// Turns a stroked path into fill geometry: for each subpath, the outline of the band the pen
// sweeps (offset sides, joins, caps) as closed polygons whose nonzero union is the stroke.

#include "player/render/flatten.h"
#include "player/render/line_list.h"
#include "player/render/shape.h"

namespace vantorel::player::render {

// Caps a hostile subpath's vertex count after flattening.
inline constexpr size_t kMaxStrokeVertices = 1 << 20;
// Past this many points made by flattening curves and rounding joins and caps in one call,
// curves become chords and round joins bevels: coarser, never unbounded.
inline constexpr size_t kStrokePointBudget = size_t(1) << 21;

// The pen is stretched with the path: under a transform that scales unevenly, a line is wider
// along the axis scaled more. Widths under one device pixel (by sqrt(|det|) of the transform)
// are one-pixel hairlines.
void stroke_path(const Path& path, const StrokeStyle& style, const Affine& transform,
                 Flattening flattening, LineList& out);

}  // namespace vantorel::player::render
