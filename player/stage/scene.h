#pragma once
// What a frame draws, worked out once from the display list: every shape, text, field and
// bitmap in draw order with its device matrix (on the grid Flash keeps), colour transform and
// clip layer, the sprites that group them, and the clip layers with the shapes that make
// their masks. The drawing reads it (draw.h), and so does the damage between two frames
// (damage.h).

#include <cstdint>
#include <vector>

#include "player/render/geometry.h"
#include "player/render/paint.h"
#include "player/stage/library.h"
#include "player/stage/timeline.h"

namespace vantorel::player::stage {

struct SceneItem {
  enum class Kind : uint8_t {
    Shape,       // a shape, or a morph at `ratio`
    Text,        // static text
    Field,       // a text field
    Bitmap,      // a bitmap placed by itself
    Video,       // a video character at the frame `ratio` names
    Background,  // the box of an object's opaque background, in `background`
    Sprite,      // a sprite or button: the items before `end` are what it holds
    Clip,        // a clip layer: the items before `end` make its mask, and it clips those
                 // after them up to `clips_end`
  };
  Kind kind = Kind::Shape;
  // Part of a mask: only where it is counts (no colour, strokes, borders or bitmaps).
  bool in_mask = false;
  uint8_t nesting = 0;  // how deep in sprites, counting from the stage's own timeline
  uint16_t character_id = 0;
  uint16_t ratio = 0;
  int32_t clip = -1;  // index of the Clip item it is drawn through, -1: none
  uint32_t end = 0;   // one past the last item it holds (itself alone: its own index + 1)
  uint32_t clips_end = 0;
  uint32_t background = 0;  // opaque ARGB
  render::Affine matrix;    // to device pixels
  render::ColorTransform color;
  render::IntRect bounds;   // device pixels it may touch
  // For the drawing: valid only until the timelines next change.
  const DisplayObject* object = nullptr;
  const Character* character = nullptr;
  // The library the character is of (a loaded movie has its own).
  Library* library = nullptr;
  // A drawing scripts made (a Shape item with no character), or a bitmap they attached (a
  // Bitmap item), and the revision they had, or a text field's count of changes: a later one
  // draws different pixels.
  const ShapeGeometry* geometry = nullptr;
  const codec::ScriptBitmap* script_bitmap = nullptr;
  uint64_t revision = 0;

  // Draws the same pixels as o would at its place in the list (blend modes and filters
  // aside: a scene with those is redrawn whole).
  bool same_look(const SceneItem& o) const;
};

struct Scene {
  std::vector<SceneItem> items;
  // Something whose reach is not known from bounds alone (a blend mode or a filter, or more
  // items than are worth comparing): redraw everything.
  bool needs_full = false;
};

// Everything the root timeline shows through to_device. device_pixels_per_twip: the stage's
// scale, for strokes that keep their width.
Scene collect_scene(const Timeline& root, const render::Affine& to_device, Library& library,
                    float device_pixels_per_twip);

// One object as drawn through its device matrix m (already placed) at a nesting depth, with
// colour and no clip, as the first item and what it holds after it: a filtered object is
// drawn again so, moved onto whole pixels.
Scene collect_object(const DisplayObject& obj, const render::Affine& m, int nesting,
                     Library& library, float device_pixels_per_twip);

// The shapes of an object as a mask would take them, all items in_mask.
Scene collect_mask(const DisplayObject& obj, const render::Affine& m, int nesting,
                   Library& library, float device_pixels_per_twip);

// Flash keeps the translation of the matrix it draws an object with in whole twips of the
// screen, a twentieth of a device pixel: in a movie scaled to fit, each object's origin
// moves onto that grid (acid-gc, whose boxes' left edges land on a pixel centre only so).
render::Affine on_twip_grid(render::Affine m);

}  // namespace vantorel::player::stage
