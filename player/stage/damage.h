#pragma once
// What a frame shows, as a flat list of the things drawn (in draw order, with their device
// matrix, colour transform and mask), so that two frames can be compared and only the area
// where they differ redrawn. A saver shows one movie for hours; most of each frame is what
// the last one was.

#include <cstdint>
#include <vector>

#include "player/render/geometry.h"
#include "player/render/paint.h"
#include "player/stage/library.h"
#include "player/stage/timeline.h"

namespace vantorel::player::stage {

struct Drawable {
  uint16_t character_id = 0;
  uint16_t ratio = 0;
  bool is_mask = false;
  int32_t mask = -1;  // index of the first item of the mask it is drawn through, or -1
  render::Affine matrix;
  render::ColorTransform color;
  render::IntRect bounds;  // device pixels it may touch

  bool same_look(const Drawable& o) const;
};

struct Scene {
  std::vector<Drawable> items;
  // Something whose reach is not known from bounds alone (a blend mode or a filter, or more
  // items than are worth comparing): redraw everything.
  bool needs_full = false;
};

// device_pixels_per_twip: the stage's scale, for strokes that keep their width.
Scene collect_scene(const Timeline& root, const render::Affine& to_device, Library& library,
                    float device_pixels_per_twip);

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
