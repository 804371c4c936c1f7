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

// The path is transformed first and stroked in device space with the width scaled by
// sqrt(|det|) of the transform; widths under one device pixel become one pixel.
void stroke_path(const Path& path, const StrokeStyle& style, const Affine& transform,
                 Flattening flattening, LineList& out);

}  // namespace vantorel::player::render
