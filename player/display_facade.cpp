#include "player/display_facade.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "player/stage/damage.h"
#include "player/stage/hit_test.h"

namespace vantorel::player {

namespace {

// Scripts' depth 0 is the stage's 16384; they reach from -16384 to 2130690044.
constexpr int kScriptDepths = 16384;
constexpr int kLowestScriptDepth = -16384;
constexpr int kHighestScriptDepth = 2130690044;

// A 2-D affine map in doubles (twips in, twips out): scripts' coordinates need more than the
// rasterizer's floats.
struct Map {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Map of(const swf::Matrix& m) {
    return {m.a.to_double(), m.b.to_double(), m.c.to_double(), m.d.to_double(), double(m.tx.value),
            double(m.ty.value)};
  }
  // this after first.
  Map operator*(const Map& f) const {
    return {a * f.a + c * f.b, b * f.a + d * f.b, a * f.c + c * f.d, b * f.c + d * f.d,
            a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
  }
  void apply(double& x, double& y) const {
    double nx = a * x + c * y + tx, ny = b * x + d * y + ty;
    x = nx, y = ny;
  }
  // A singular map sends nothing back: the inverse then leaves points where they are.
  Map inverse() const {
    double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) return {};
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
};

// From the clip's own space to the stage's.
Map to_stage(const stage::Timeline* t) {
  Map m;
  std::vector<const stage::Timeline*> chain;
  for (int guard = 0; t && guard < stage::StageContext::kMaxNesting + 1; ++guard) {
    chain.push_back(t);
    t = t->retired() ? nullptr : t->parent();
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    auto* self = const_cast<stage::Timeline*>(*it);
    if (const stage::Placement* p = self->placement()) m = m * Map::of(p->matrix);
  }
  return m;
}

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool any = false;
  void add(double x, double y) {
    if (!any) {
      x0 = x1 = x, y0 = y1 = y, any = true;
      return;
    }
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  void add(const Map& m, const stage::TwipsBox& b) {
    double xs[4] = {b.x0, b.x1, b.x0, b.x1}, ys[4] = {b.y0, b.y0, b.y1, b.y1};
    for (int i = 0; i < 4; ++i) {
      double x = xs[i], y = ys[i];
      m.apply(x, y);
      add(x, y);
    }
  }
};

// What a timeline draws, through m (from its space), masks left out.
Box timeline_box(const stage::Timeline& t, const Map& m, stage::Library& library) {
  Box box;
  if (const stage::Drawing* d = t.drawing(); d && !d->empty()) {
    const stage::ShapeGeometry& g = d->geometry();
    box.add(m, stage::TwipsBox{g.x0 - g.half_line, g.y0 - g.half_line, g.x1 + g.half_line, g.y1 + g.half_line});
  }
  for (const auto& [depth, obj] : t.display_list()) {
    if (obj.place.clip_depth > 0) continue;
    stage::TwipsBox b;
    if (stage::object_bounds(obj, library, b)) box.add(m * Map::of(obj.place.matrix), b);
  }
  return box;
}

double to_pixels(double twips) { return std::round(twips) / 20; }

}  // namespace

bool DisplayFacade::swap_depths(avm1::ClipId clip, int depth) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t || t->retired()) return false;
  if (depth < kLowestScriptDepth || depth > kHighestScriptDepth) return false;
  // A level's root sits at its number less 16384: it moves to another level.
  if (!t->parent()) {
    std::optional<int> n = stage_.level_of(*t);
    return n && stage_.swap_levels(*n, depth + kScriptDepths);
  }
  return t->parent()->swap_child(t, depth + kScriptDepths);
}

bool DisplayFacade::swap_clips(avm1::ClipId clip, avm1::ClipId other) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t || t->retired() || !t->parent()) return false;
  // The other may be a text field beside the clip.
  if (stage::TextField* f = stage_.text_field(other)) {
    auto depth = f->parent() == t->parent() ? t->parent()->depth_of(f) : std::nullopt;
    return depth && t->parent()->swap_child(t, *depth);
  }
  stage::Timeline* o = stage_.timeline(other);
  if (!o || o->retired() || t->parent() != o->parent()) return false;
  return t->parent()->swap_child(t, o->depth());
}

int DisplayFacade::next_highest_depth(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return 0;
  auto highest = t->highest_depth();
  if (!highest || *highest < kScriptDepths) return 0;
  return *highest - kScriptDepths + 1;
}

avm1::ClipId DisplayFacade::instance_at_depth(avm1::ClipId clip, int depth) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t || depth < kLowestScriptDepth || depth > kHighestScriptDepth) return 0;
  const stage::DisplayObject* obj = t->object_at(depth + kScriptDepths);
  if (!obj) return 0;
  if (obj->field) return obj->field->id();
  return obj->sprite ? obj->sprite->id() : t->id();
}

std::vector<std::span<const uint8_t>> DisplayFacade::frame_actions(avm1::ClipId clip, int frame) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t || frame < 1) return {};
  return t->frame_actions(static_cast<size_t>(frame - 1));
}

void DisplayFacade::goto_last_frame(avm1::ClipId clip, int frame, bool play) {
  if (stage::Timeline* t = stage_.timeline(clip)) t->goto_numbered(frame, play, false);
}

std::string DisplayFacade::export_name(avm1::ClipId clip) {
  stage::Timeline* t = stage_.timeline(clip);
  stage::Placement* p = t ? t->placement() : nullptr;
  stage::Timeline* holder = t ? t->parent() : nullptr;
  return p && p->character_id && holder ? std::string(holder->library().export_name(p->character_id)) : std::string();
}

void DisplayFacade::rename(avm1::ClipId clip, const std::string& name) {
  stage::Timeline* t = stage_.timeline(clip);
  stage::Placement* p = t ? t->placement() : nullptr;
  if (!p || t->retired()) return;
  p->name = name;
  p->named = true;
  if (t->parent()) t->parent()->names_changed();
}

std::vector<std::string> DisplayFacade::child_names(avm1::ClipId clip) {
  std::vector<std::string> names;
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return names;
  for (const auto& [depth, obj] : t->display_list()) {
    // Every object placed under a name (a named shape stands for its clip), and a script's
    // text field, which has its name without being placed under one.
    if (obj.field || obj.place.named) names.push_back(obj.place.name);
  }
  return names;
}

avm1::ClipBounds DisplayFacade::bounds(avm1::ClipId clip, avm1::ClipId space) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return {};
  stage::Timeline* s = space ? stage_.timeline(space) : nullptr;
  Map m = s == t ? Map{} : to_stage(t);
  if (s && s != t) m = to_stage(s).inverse() * m;
  Box b = timeline_box(*t, m, t->library());
  if (!b.any) return {};
  return {to_pixels(b.x0), to_pixels(b.y0), to_pixels(b.x1), to_pixels(b.y1), false};
}

void DisplayFacade::to_global(avm1::ClipId clip, double& x, double& y) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return;
  // Flash carries the point in whole twips, in and out.
  x = std::round(x * 20), y = std::round(y * 20);
  to_stage(t).apply(x, y);
  x = std::round(x) / 20, y = std::round(y) / 20;
}

void DisplayFacade::to_local(avm1::ClipId clip, double& x, double& y) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t) return;
  x = std::round(x * 20), y = std::round(y * 20);
  to_stage(t).inverse().apply(x, y);
  x = std::round(x) / 20, y = std::round(y) / 20;
}

bool DisplayFacade::hit_point(avm1::ClipId clip, double x, double y, bool shape) {
  stage::Timeline* t = stage_.timeline(clip);
  if (!t || !std::isfinite(x) || !std::isfinite(y)) return false;
  // The point is in the root's space: a moved or turned root moves it on the stage.
  Map root = Map::of(stage_.root().placement()->matrix);
  double px = x * 20, py = y * 20;
  root.apply(px, py);
  if (!shape) {
    // The clip's box on the stage: a turned root makes it the box of a turned box.
    Box b = timeline_box(*t, to_stage(t), t->library());
    return b.any && px >= b.x0 && px <= b.x1 && py >= b.y0 && py <= b.y1;
  }
  to_stage(t).inverse().apply(px, py);
  return stage::covers_point(*t, t->library(), px, py);
}

}  // namespace vantorel::player
