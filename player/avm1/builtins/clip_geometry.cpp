// MovieClip's geometry: points between a clip's space and the stage's (localToGlobal,
// globalToLocal), and what a clip draws in another clip's space (getBounds, getRect).
#include <algorithm>
#include <cmath>

#include "player/avm1/builtins/class_kit.h"
#include "player/avm1/builtins/builtins.h"
#include "player/avm1/geom_host.h"
#include "player/avm1/machine.h"

namespace vantorel::player::avm1::builtins {

namespace {

struct Clip {
  ClipId id;
  GeomHost* geom;
};

std::optional<Clip> clip_of(Vm& vm, const Value& v) {
  ClipObject* c = vm.as_clip(v);
  if (!c || !vm.host() || !vm.host()->exists(c->id) || !vm.host()->geom()) return std::nullopt;
  return Clip{c->id, vm.host()->geom()};
}

std::optional<ClipMatrix> inverse(const ClipMatrix& m) {
  double det = m.a * m.d - m.b * m.c;
  if (det == 0 || !std::isfinite(det)) return std::nullopt;
  ClipMatrix r{m.d / det, -m.b / det, -m.c / det, m.a / det, 0, 0};
  r.tx = -(r.a * m.tx + r.c * m.ty);
  r.ty = -(r.b * m.tx + r.d * m.ty);
  return r;
}

void apply(const ClipMatrix& m, double& x, double& y) {
  double nx = m.a * x + m.c * y + m.tx, ny = m.b * x + m.d * y + m.ty;
  x = nx, y = ny;
}

double twips(double v) { return std::round(v * 20) / 20; }

// Moves the point object's x and y (both numbers, its own) through the matrix, to whole
// twips as Flash gives them; anything else is left as it is.
void move_point(Vm& vm, const Value& point, const ClipMatrix& m) {
  Object* p = point.as_object();
  if (!p || !p->own("x") || !p->own("y")) return;
  Value vx = vm.get(p, "x"), vy = vm.get(p, "y");
  if (!vx.is_number() || !vy.is_number()) return;
  double x = vx.as_number(), y = vy.as_number();
  apply(m, x, y);
  vm.set(p, "x", Value(twips(x)));
  vm.set(p, "y", Value(twips(y)));
}

Value local_to_global(Vm& vm, const CallInfo& call) {
  auto c = clip_of(vm, call.this_value);
  if (!c) return Value();
  if (auto m = c->geom->concatenated_matrix(c->id)) move_point(vm, call.arg(0), *m);
  return Value();
}

Value global_to_local(Vm& vm, const CallInfo& call) {
  auto c = clip_of(vm, call.this_value);
  if (!c) return Value();
  auto m = c->geom->concatenated_matrix(c->id);
  auto inv = m ? inverse(*m) : std::nullopt;
  if (inv) move_point(vm, call.arg(0), *inv);
  return Value();
}

// The clip getBounds measures in: the first argument, a clip or a target path from this one
// ("/", "/a", "a:b"); the clip itself when none is given. nullopt when it names none (an
// empty path included).
std::optional<Clip> space_of(Vm& vm, const CallInfo& call, const Clip& self) {
  if (call.args.empty()) return self;
  Value space = call.args[0];
  if (!vm.as_clip(space)) {
    std::string path = vm.to_string(space);
    if (path.empty()) return std::nullopt;
    Activation act = clip_activation(vm, vm.as_clip(call.this_value));
    Object* found = resolve_target(vm, act, path);
    space = found ? Value(found) : Value();
  }
  return clip_of(vm, space);
}

// The box a clip draws, in the space of target (the clip itself when none is given).
Value bounds(Vm& vm, const CallInfo& call) {
  auto c = clip_of(vm, call.this_value);
  if (!c) return Value();
  auto own = c->geom->own_bounds(c->id);
  if (!own) return Value();
  auto t = space_of(vm, call, *c);
  if (!t) return Value();
  // Asked on every call: what SWF 8 code measures changes what empty clips read from then on.
  const double none = c->geom->no_bounds(vm.version(), t->id != c->id);
  Object* out = vm.new_object();
  if (own->empty) {
    for (const char* k : {"xMin", "xMax", "yMin", "yMax"}) vm.set(out, k, Value(none));
    return Value(out);
  }
  ClipMatrix to_target;
  if (t->id != c->id) {
    auto from = c->geom->concatenated_matrix(c->id);
    auto target = t->geom->concatenated_matrix(t->id);
    auto back = target ? inverse(*target) : std::nullopt;
    if (!from || !back) return Value();
    const ClipMatrix& f = *from;
    const ClipMatrix& b = *back;
    to_target = {f.a * b.a + f.b * b.c,          f.a * b.b + f.b * b.d,          f.c * b.a + f.d * b.c,
                 f.c * b.b + f.d * b.d,          f.tx * b.a + f.ty * b.c + b.tx, f.tx * b.b + f.ty * b.d + b.ty};
  }
  double xs[4] = {own->x0, own->x1, own->x0, own->x1}, ys[4] = {own->y0, own->y0, own->y1, own->y1};
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (int i = 0; i < 4; ++i) {
    double x = xs[i], y = ys[i];
    apply(to_target, x, y);
    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  }
  // Whole twips, as Flash gives them.
  vm.set(out, "xMin", Value(twips(x0)));
  vm.set(out, "xMax", Value(twips(x1)));
  vm.set(out, "yMin", Value(twips(y0)));
  vm.set(out, "yMax", Value(twips(y1)));
  return Value(out);
}

}  // namespace

void install_clip_geometry(Vm& vm) {
  if (!vm.clip_proto) return;
  vm.define_method(vm.clip_proto, "localToGlobal", local_to_global);
  vm.define_method(vm.clip_proto, "globalToLocal", global_to_local);
  vm.define_method(vm.clip_proto, "getBounds", bounds);
  if (vm.version() >= 8) vm.define_method(vm.clip_proto, "getRect", bounds);
}

}  // namespace vantorel::player::avm1::builtins
