/*
 * Decides whether a point touches what a timeline draws by carrying the point into each object's
 * own space and testing it against stored geometry, without drawing anything. covers_point starts
 * list_covers, which asks object_covers about the children; that undoes the placement matrix and
 * either goes back into list_covers for a sprite or tests a shape or a box. Fills are decided by
 * counting edge crossings, lines by distance. Masks are resolved while walking the list, which
 * relies on the display list coming in rising depth order.
 */
#include "player/stage/hit_test.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vantorel::player::stage {

namespace {

// The point in the space of an object placed with m; false when m squashes it flat.
bool into(const swf::Matrix& m, double& x, double& y) {
  double a = m.a.to_double(), b = m.b.to_double(), c = m.c.to_double(), d = m.d.to_double();
  double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return false;
  // Both differences are taken before x is overwritten, since the formula for y needs the original
  // point too. With a = d = 2, b = c = 0, tx = 100 and x = 300: dx = 200, det = 4, x = 2 * 200 / 4
  // = 100.
  double dx = x - m.tx.value, dy = y - m.ty.value;
  x = (d * dx - c * dy) / det;
  y = (a * dy - b * dx) / det;
  return true;
}

// Curves are cut into this many straight pieces; ample for a hit test.
constexpr int kCurvePieces = 8;

template <typename Segment>
void for_each_piece(render::Point from, render::Point control, render::Point to, bool curve, Segment seg) {
  if (!curve) {
    seg(from.x, from.y, to.x, to.y);
    return;
  }
  // Each piece starts where the last one ended, and at i = 8 u is 0, so the final piece ends
  // exactly on `to`. Neighbouring edges therefore meet without a gap a ray could slip through.
  double px = from.x, py = from.y;
  for (int i = 1; i <= kCurvePieces; ++i) {
    double t = double(i) / kCurvePieces, u = 1 - t;
    double qx = u * u * from.x + 2 * u * t * control.x + t * t * to.x;
    double qy = u * u * from.y + 2 * u * t * control.y + t * t * to.y;
    seg(px, py, qx, qy);
    px = qx, py = qy;
  }
}

double distance_to_segment(double x, double y, double x0, double y0, double x1, double y1) {
  double dx = x1 - x0, dy = y1 - y0, len = dx * dx + dy * dy;
  // Projects the point onto the line and clamps to its ends. A segment of no length takes t = 0,
  // which avoids dividing by zero and gives the distance to its single point.
  double t = len > 0 ? std::clamp(((x - x0) * dx + (y - y0) * dy) / len, 0.0, 1.0) : 0.0;
  double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
  return std::sqrt(ex * ex + ey * ey);
}

bool geometry_covers(const ShapeGeometry& g, double x, double y) {
  if (g.empty) return false;
  double reach = g.half_line;
  if (x < g.x0 - reach || x > g.x1 + reach || y < g.y0 - reach || y > g.y1 + reach) return false;
  for (const LayerGeometry& layer : g.layers) {
    // Each fill style's region is bounded by the edges that have it on one side: the winding
    // of a ray to the right, per style.
    std::unordered_map<uint32_t, int> winding;
    for (const render::Edge& e : layer.fill_edges) {
      // An edge with one style on both sides lies inside that region; its two contributions would
      // cancel.
      if (e.fill0 == e.fill1) continue;
      for_each_piece(e.from, e.control, e.to, e.curve, [&](double x0, double y0, double x1, double y1) {
        // Half open in y, so a corner shared by two pieces counts once: at y = 10, a piece from 0
        // to 10 is skipped and one from 10 to 20 counts. Level pieces drop out here as well, which
        // keeps y1 - y0 from being zero below.
        bool up = y0 <= y && y1 > y, down = y1 <= y && y0 > y;
        if (!up && !down) return;
        double cx = x0 + (y - y0) / (y1 - y0) * (x1 - x0);
        if (cx <= x) return;
        int dir = up ? 1 : -1;
        // The two styles lie on opposite sides of the edge, hence the opposite signs; style 0 is
        // no fill.
        if (e.fill0) winding[e.fill0] += dir;
        if (e.fill1) winding[e.fill1] -= dir;
      });
    }
    for (const auto& [style, w] : winding) {
      // A winding of 2 is covered under the nonzero rule but is a hole under even-odd.
      if (g.nonzero ? w != 0 : (w & 1) != 0) return true;
    }
    for (const StrokeGeometry& s : layer.strokes) {
      // Lines count as at least 20 twips wide, one pixel, so hairlines can be hit: a width of 5
      // gives 10 here, a width of 60 gives 30.
      double half = s.line < g.lines.size() ? std::max(g.lines[s.line].width / 2.0, 10.0) : 10.0;
      bool hit = false;
      for (const render::Path::Subpath& sub : s.path.subpaths()) {
        render::Point at = sub.start;
        auto check = [&](double x0, double y0, double x1, double y1) {
          if (distance_to_segment(x, y, x0, y0, x1, y1) <= half) hit = true;
        };
        for (const render::Path::Segment& seg : sub.segments) {
          for_each_piece(at, seg.control, seg.to, seg.curve, check);
          at = seg.to;
        }
        if (sub.closed) check(at.x, at.y, sub.start.x, sub.start.y);
      }
      if (hit) return true;
    }
  }
  return false;
}

bool in_rect(const swf::Rect& r, double x, double y) {
  return x >= r.x_min.value && x <= r.x_max.value && y >= r.y_min.value && y <= r.y_max.value;
}

bool list_covers(const Timeline& t, Library& library, double x, double y, int nesting);

// x, y in the space the object is placed in.
bool object_covers(const DisplayObject& obj, Library& library, double x, double y, int nesting) {
  // x and y are this call's own copies, so the caller's point stays as it was for the next
  // sibling.
  if (nesting >= StageContext::kMaxNesting || !into(obj.place.matrix, x, y)) return false;
  // Character ids inside a sprite are looked up in the sprite's own library, which need not be the
  // one passed in.
  if (obj.sprite) return list_covers(*obj.sprite, obj.sprite->library(), x, y, nesting + 1);
  const Character* ch = library.find(obj.place.character_id);
  if (!ch) return false;
  if (auto* s = std::get_if<ShapeCharacter>(ch)) return geometry_covers(s->geometry, x, y);
  if (std::holds_alternative<MorphCharacter>(*ch)) {
    const ShapeGeometry* g = library.morph_geometry(obj.place.character_id, obj.place.ratio);
    return g && geometry_covers(*g, x, y);
  }
  if (auto* t = std::get_if<TextCharacter>(ch)) return in_rect(t->tag->bounds, x, y);
  if (auto* e = std::get_if<EditTextCharacter>(ch)) return in_rect(e->tag->bounds, x, y);
  if (std::holds_alternative<BitmapCharacter>(*ch)) {
    const codec::Bitmap* bm = library.bitmap(obj.place.character_id);
    // Bitmaps are measured in pixels and the point in twips, 20 to a pixel.
    return bm && x >= 0 && y >= 0 && x <= bm->width * 20.0 && y <= bm->height * 20.0;
  }
  return false;
}

bool list_covers(const Timeline& t, Library& library, double x, double y, int nesting) {
  // What scripts drew lies under the children.
  if (const Drawing* d = t.drawing(); d && !d->empty() && geometry_covers(d->geometry(), x, y)) return true;
  // The mask over the depths up to its clip depth, and whether the point is on it.
  Depth masked_to = 0;
  bool on_mask = true;
  for (const auto& [depth, obj] : t.display_list()) {
    // With a mask of clip depth 5 at depth 2, depths 3 to 5 count only where the mask covers the
    // point, and depth 6 ends it. The mask itself is never a hit.
    if (masked_to && depth > masked_to) masked_to = 0, on_mask = true;
    if (obj.place.clip_depth > 0) {
      masked_to = obj.place.clip_depth;
      on_mask = object_covers(obj, library, x, y, nesting);
      continue;
    }
    if (on_mask && object_covers(obj, library, x, y, nesting)) return true;
  }
  return false;
}

}  // namespace

bool covers_point(const Timeline& t, Library& library, double x, double y) {
  return list_covers(t, library, x, y, 0);
}

}  // namespace vantorel::player::stage
