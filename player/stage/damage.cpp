/*
 * Works out which device pixels things may touch, and from that the area where two scenes differ.
 * The reach functions map a character's twips through its matrix and widen the box, since a box
 * too small would leave old pixels standing. object_bounds instead walks an object and its nested
 * sprites in the object's own twips, without that padding, and background_reach takes its result
 * to the device. changed_area compares the items of two scenes and unites the boxes stored with
 * those that differ.
 */
#include "player/stage/damage.h"

#include <algorithm>
#include <cmath>

#include "player/stage/paints.h"

namespace vantorel::player::stage {

namespace {

// Anti-aliasing and hairlines reach a little beyond the geometry.
constexpr float kPad = 2.0f;

// The device box of a twips rectangle through m, widened by pad pixels.
render::IntRect device_box(const render::Affine& m, float x0, float y0, float x1, float y1, float pad) {
  const render::Box b = render::transformed_bounds(m, x0, y0, x1, y1);
  // Casting a float outside int's range is undefined, so infinities become plus or minus 2^30 and
  // NaN, which is not below 0, becomes plus 2^30. The limits leave room for the 1 added below.
  auto to_int = [](float v) {
    if (!std::isfinite(v)) return v < 0 ? -(1 << 30) : (1 << 30);
    return static_cast<int>(std::clamp(v, -1e9f, 1e9f));
  };
  // Rounds outward, then adds 1 because the far edge is exclusive. An extent of 10.3 to 20.2 with
  // pad 2 becomes 8 to 24.
  return {to_int(std::floor(b.x0 - pad)), to_int(std::floor(b.y0 - pad)), to_int(std::ceil(b.x1 + pad)) + 1,
          to_int(std::ceil(b.y1 + pad)) + 1};
}

render::IntRect unite(const render::IntRect& a, const render::IntRect& b) {
  // An empty box has to be skipped: its zeros would stretch the result to the canvas' origin.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

render::IntRect rect_box(const render::Affine& m, const swf::Rect& r) {
  return device_box(m, float(r.x_min.value), float(r.y_min.value), float(r.x_max.value),
                    float(r.y_max.value), kPad);
}

}  // namespace

render::IntRect character_reach(const Character& character, const Placement& p,
                                const render::Affine& m, Library& library, float k) {
  const Character* ch = &character;
  const ShapeGeometry* g = nullptr;
  if (auto* s = std::get_if<ShapeCharacter>(ch)) g = &s->geometry;
  // A morph's outline depends on its ratio, so the library supplies it. When it has none, no case
  // below matches and the reach is empty.
  if (std::holds_alternative<MorphCharacter>(*ch)) g = library.morph_geometry(p.character_id, p.ratio);
  if (g) return geometry_reach(*g, m, k);
  const swf::Rect* r = nullptr;
  if (auto* t = std::get_if<TextCharacter>(ch)) {
    // Glyph runs are placed through the text's own matrix; take both readings of the box.
    const swf::Rect& b = t->tag->bounds;
    render::IntRect a = rect_box(m, b);
    return unite(a, rect_box(m * to_affine(t->tag->matrix), b));
  }
  if (auto* e = std::get_if<EditTextCharacter>(ch)) r = &e->tag->bounds;
  if (r) return rect_box(m, *r);
  if (std::holds_alternative<BitmapCharacter>(*ch)) {
    const codec::Bitmap* bm = library.bitmap(p.character_id);
    if (!bm) return {};
    return bitmap_reach(*bm, m);
  }
  // Width and height are in pixels, at 20 twips each: 320 wide is 6400 twips.
  if (auto* v = std::get_if<VideoCharacter>(ch))
    return device_box(m, 0, 0, float(v->width) * 20, float(v->height) * 20, kPad);
  return {};
}

render::IntRect geometry_reach(const ShapeGeometry& g, const render::Affine& m, float k) {
  if (g.empty) return {};
  // A stroke's pen is stretched with the shape: it reaches as far as the longest stretch.
  const double sum = double(m.a) * m.a + double(m.b) * m.b + double(m.c) * m.c + double(m.d) * m.d;
  // sum and det give the matrix's larger singular value, its longest stretch in any direction. For
  // a = 3, d = 2 and no skew, sum is 13 and det 6, so the root is 5 and the scale is the root of
  // (13 + 5) / 2, which is 3. The max with 0 matters for pure rotations and even scales, where
  // rounding could make the difference slightly negative and the root NaN.
  const double det = double(m.a) * m.d - double(m.b) * m.c;
  const float scale = float(std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2));
  // A stroke that keeps its width is drawn at k however small the shape gets, so the larger of the
  // two covers both kinds.
  float line = g.half_line * std::max(scale, k);
  return device_box(m, g.x0, g.y0, g.x1, g.y1, line + kPad);
}

render::IntRect bitmap_reach(const codec::Bitmap& bm, const render::Affine& m) {
  return device_box(m, 0, 0, float(bm.width) * 20, float(bm.height) * 20, kPad);
}

namespace {

void add_box(TwipsBox& box, bool& any, const render::Affine& m, float x0, float y0, float x1, float y1) {
  const render::Box b = render::transformed_bounds(m, x0, y0, x1, y1);
  // The first box replaces the caller's zeros instead of being united with them, which would pull
  // in the point 0, 0.
  if (!any) {
    box = {b.x0, b.y0, b.x1, b.y1};
    any = true;
    return;
  }
  box.x0 = std::min(box.x0, b.x0);
  box.y0 = std::min(box.y0, b.y0);
  box.x1 = std::max(box.x1, b.x1);
  box.y1 = std::max(box.y1, b.y1);
}

// Adds the boxes of everything obj draws. m leads from obj's twips to those of the object the walk
// began at, and each level multiplies its child's matrix onto it.
void gather_bounds(const DisplayObject& obj, const render::Affine& m, Library& library,
                   TwipsBox& box, bool& any, int nesting) {
  // Sprites nested deeper than this add nothing, which also bounds the recursion.
  if (nesting >= StageContext::kMaxNesting) return;
  if (obj.sprite) {
    if (const Drawing* d = obj.sprite->drawing(); d && !d->empty()) {
      const ShapeGeometry& g = d->geometry();
      // The pen's half width is added before the transform, so it is stretched along with the
      // shape.
      const float h = g.half_line;
      add_box(box, any, m, g.x0 - h, g.y0 - h, g.x1 + h, g.y1 + h);
    }
    for (const auto& [depth, child] : obj.sprite->display_list()) {
      // An entry with a clip depth is a mask: it limits what others show and draws nothing itself.
      if (child.place.clip_depth > 0) continue;
      // Character ids have meaning only within a library, so children are looked up in their
      // sprite's own.
      gather_bounds(child, m * to_affine(child.place.matrix), obj.sprite->library(), box, any, nesting + 1);
    }
    return;
  }
  if (obj.bitmap) {
    add_box(box, any, m, 0, 0, float(obj.bitmap->image.width) * 20, float(obj.bitmap->image.height) * 20);
    return;
  }
  const Character* ch = obj.field ? &obj.field->character(library) : library.find(obj.place.character_id);
  if (!ch) return;
  if (auto* s = std::get_if<ShapeCharacter>(ch)) {
    const swf::Rect& r = s->bounds;
    add_box(box, any, m, float(r.x_min.value), float(r.y_min.value), float(r.x_max.value),
            float(r.y_max.value));
    return;
  }
  auto add_rect = [&](const render::Affine& to, const swf::Rect& r) {
    add_box(box, any, to, float(r.x_min.value), float(r.y_min.value), float(r.x_max.value),
            float(r.y_max.value));
  };
  if (auto* t = std::get_if<TextCharacter>(ch)) {
    add_rect(m, t->tag->bounds);
    return;
  }
  if (auto* e = std::get_if<EditTextCharacter>(ch)) {
    add_rect(m, e->tag->bounds);
    return;
  }
  if (std::holds_alternative<BitmapCharacter>(*ch)) {
    if (const codec::Bitmap* bm = library.bitmap(obj.place.character_id))
      add_box(box, any, m, 0, 0, float(bm->width) * 20, float(bm->height) * 20);
    return;
  }
  if (auto* v = std::get_if<VideoCharacter>(ch)) {
    add_box(box, any, m, 0, 0, float(v->width) * 20, float(v->height) * 20);
    return;
  }
  const ShapeGeometry* g = nullptr;
  if (std::holds_alternative<MorphCharacter>(*ch))
    g = library.morph_geometry(obj.place.character_id, obj.place.ratio);
  // Only a morph can set g, so other kinds that get this far add nothing.
  if (g && !g->empty) {
    float h = g->half_line;
    add_box(box, any, m, g->x0 - h, g->y0 - h, g->x1 + h, g->y1 + h);
  }
}

}  // namespace

// The walk starts from the identity matrix, leaving obj's own placement out. When it returns
// false, out is untouched.
bool object_bounds(const DisplayObject& obj, Library& library, TwipsBox& out) {
  bool any = false;
  gather_bounds(obj, render::Affine{}, library, out, any, 0);
  return any;
}

render::IntRect background_reach(const DisplayObject& obj, const render::Affine& m, Library& library) {
  TwipsBox b;
  if (!object_bounds(obj, library, b)) return {};
  return device_box(m, b.x0, b.y0, b.x1, b.y1, kPad);
}

// Items compare by position: where the two lists agree item for item, every pixel covered
// only by agreeing items is drawn the same, so only the boxes of the items that differ (in
// either frame) can change.
render::IntRect changed_area(const Scene& before, const Scene& after) {
  render::IntRect area;
  // Going to the longer list's end counts items that only one scene has. One appended item adds
  // just its box, but one inserted at the front shifts the rest, so each may count as changed.
  size_t n = std::max(before.items.size(), after.items.size());
  for (size_t i = 0; i < n; ++i) {
    const SceneItem* a = i < before.items.size() ? &before.items[i] : nullptr;
    const SceneItem* b = i < after.items.size() ? &after.items[i] : nullptr;
    if (a && b && a->same_look(*b)) continue;
    // Both boxes are needed: the old place must be repainted and the new one drawn. An item moving
    // from x 0..10 to 50..60 yields 0..60, as the result is a single rectangle.
    if (a) area = unite(area, a->bounds);
    if (b) area = unite(area, b->bounds);
  }
  return area;
}

}  // namespace vantorel::player::stage
