#pragma once
// Where the things a frame draws may touch the canvas, so that two frames' scenes can be
// compared and only the area where they differ redrawn. A saver shows one movie for hours;
// most of each frame is what the last one was.

#include <cstdint>

#include "player/render/geometry.h"
#include "player/stage/library.h"
#include "player/stage/scene.h"
#include "player/stage/timeline.h"

namespace vantorel::player::stage {

// The device pixels a character placed through m may touch (a stroke's pen, anti-aliasing and
// hairlines included); empty when it draws nothing. device_pixels_per_twip: the stage's
// scale, for strokes that keep their width.
render::IntRect character_reach(const Character& ch, const Placement& p, const render::Affine& m,
                                Library& library, float device_pixels_per_twip);

// The device pixels a shape's geometry, and a bitmap placed by itself, drawn through m may touch.
render::IntRect geometry_reach(const ShapeGeometry& g, const render::Affine& m, float device_pixels_per_twip);
render::IntRect bitmap_reach(const codec::Bitmap& bitmap, const render::Affine& m);

// The device pixels an object's opaque background drawn through m may touch.
render::IntRect background_reach(const DisplayObject& obj, const render::Affine& m, Library& library);

// An object's extent in its own twips (its shapes, morphs, texts and bitmaps, through its
// sprites), false when it draws nothing there.
struct TwipsBox {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
bool object_bounds(const DisplayObject& obj, Library& library, TwipsBox& out);

// The smallest rectangle holding every pixel that may differ between the two frames (empty
// when they are the same).
render::IntRect changed_area(const Scene& before, const Scene& after);

}  // namespace vantorel::player::stage
