// flash.geom.Transform's view of the stage: a clip's placement matrix, the matrices up to
// the stage, and its bounds in stage pixels.
#include <algorithm>
#include <cmath>

#include "player/script_host.h"
#include "player/stage/damage.h"

namespace vantorel::player {

namespace {

avm1::ClipMatrix from_swf(const swf::Matrix& m) {
  return {m.a.to_double(), m.b.to_double(), m.c.to_double(), m.d.to_double(), m.tx.to_pixels(), m.ty.to_pixels()};
}

// m then n.
avm1::ClipMatrix then(const avm1::ClipMatrix& m, const avm1::ClipMatrix& n) {
  return {m.a * n.a + m.b * n.c,          m.a * n.b + m.b * n.d,          m.c * n.a + m.d * n.c,
          m.c * n.b + m.d * n.d,          m.tx * n.a + m.ty * n.c + n.tx, m.tx * n.b + m.ty * n.d + n.ty};
}

}  // namespace

std::optional<avm1::ClipMatrix> ScriptGeom::matrix(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return std::nullopt;
  stage::Placement* place = t->placement();
  return place ? from_swf(place->matrix) : avm1::ClipMatrix{};
}

void ScriptGeom::set_matrix(avm1::ClipId clip, const avm1::ClipMatrix& m) {
  stage::Timeline* t = stage_.timeline(clip);
  stage::Placement* place = t ? t->placement() : nullptr;
  if (!place) return;
  for (double v : {m.a, m.b, m.c, m.d, m.tx, m.ty})
    if (!std::isfinite(v)) return;
  place->matrix.a = Fixed16::from_double(m.a);
  place->matrix.b = Fixed16::from_double(m.b);
  place->matrix.c = Fixed16::from_double(m.c);
  place->matrix.d = Fixed16::from_double(m.d);
  place->matrix.tx = Twips::from_pixels(m.tx);
  place->matrix.ty = Twips::from_pixels(m.ty);
}

std::optional<avm1::ClipMatrix> ScriptGeom::concatenated_matrix(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return std::nullopt;
  avm1::ClipMatrix m;
  int guard = 0;
  for (stage::Timeline* cur = t; cur && guard < 10000; cur = cur->parent(), ++guard) {
    if (stage::Placement* place = cur->placement()) m = then(m, from_swf(place->matrix));
  }
  return m;
}

std::optional<avm1::PixelBox> ScriptGeom::own_bounds(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return std::nullopt;
  const stage::DisplayObject* obj = t->display_object();
  stage::TwipsBox box;
  avm1::PixelBox out;
  if (!obj || !stage::object_bounds(*obj, stage_.library(), box)) {
    out.empty = true;
    return out;
  }
  out.x0 = box.x0 / Twips::kPerPixel, out.y0 = box.y0 / Twips::kPerPixel;
  out.x1 = box.x1 / Twips::kPerPixel, out.y1 = box.y1 / Twips::kPerPixel;
  return out;
}

std::optional<avm1::PixelBox> ScriptGeom::pixel_bounds(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return std::nullopt;
  const stage::DisplayObject* obj = t->display_object();
  stage::TwipsBox box;
  if (!obj || !stage::object_bounds(*obj, stage_.library(), box)) return avm1::PixelBox{};
  // object_bounds is in the clip's own space: its matrix and its parents' take it to the stage.
  avm1::ClipMatrix up = concatenated_matrix(clip).value_or(avm1::ClipMatrix{});
  double xs[4] = {box.x0, box.x1, box.x0, box.x1}, ys[4] = {box.y0, box.y0, box.y1, box.y1};
  avm1::PixelBox out{1e300, 1e300, -1e300, -1e300};
  for (int i = 0; i < 4; ++i) {
    double x = xs[i] / Twips::kPerPixel, y = ys[i] / Twips::kPerPixel;
    double sx = up.a * x + up.c * y + up.tx, sy = up.b * x + up.d * y + up.ty;
    out.x0 = std::min(out.x0, sx), out.x1 = std::max(out.x1, sx);
    out.y0 = std::min(out.y0, sy), out.y1 = std::max(out.y1, sy);
  }
  return out;
}

}  // namespace vantorel::player
