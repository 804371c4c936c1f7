#pragma once
// SWF styles and transforms in the rasterizer's terms.

#include <cstdint>

#include "player/codec/bitmap.h"
#include "player/render/geometry.h"
#include "player/render/paint.h"
#include "player/swf/basic_types.h"
#include "player/swf/shape.h"

namespace vantorel::player::stage {

class Library;

// A SWF matrix as an affine map, translation kept in twips.
render::Affine to_affine(const swf::Matrix& m);
render::ColorTransform to_color_transform(const swf::ColorTransform& c);
// parent applied after child, as a colour transform concatenates down the display list.
render::ColorTransform concat(const render::ColorTransform& parent,
                              const render::ColorTransform& child);
uint32_t to_argb(const swf::Rgba& c);

enum class BitmapSampling { Nearest, AsStyle, Smooth };

// The paint of a fill style drawn through shape_to_device (shape twips -> device pixels).
// A bitmap the library cannot provide paints nothing; `image`, when given, is the bitmap a
// bitmap fill paints instead of the library's (a script's BitmapData).
render::Paint make_paint(const swf::FillStyle& fill, const render::Affine& shape_to_device,
                         Library& library, BitmapSampling sampling,
                         const codec::Bitmap* image = nullptr);

}  // namespace vantorel::player::stage
