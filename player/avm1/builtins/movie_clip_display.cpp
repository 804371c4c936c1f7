// MovieClip: depths among siblings (swapDepths, getNextHighestDepth, getInstanceAtDepth),
// bounds and coordinate spaces (getBounds, localToGlobal, globalToLocal) and hitTest.
#include <cmath>

#include <algorithm>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/geom_host.h"
#include "player/avm1/convert.h"
#include "player/avm1/machine.h"

namespace vantorel::player::avm1::builtins {

namespace {

// What an empty clip's bounds read as: the largest coordinate a twips rectangle holds.
constexpr double kNoBounds = 6710886.35;

struct Self {
  ClipObject* clip = nullptr;
  DisplayHost* display = nullptr;
  explicit operator bool() const { return clip && display; }
};

Self self(Vm& vm, const CallInfo& call) {
  ClipObject* c = vm.live_clip(call.this_value);
  if (!c) return {};
  return {c, vm.host()->display()};
}

// A clip argument: a clip, or a target path from the clip the method was called on.
ClipObject* clip_arg(Vm& vm, ClipObject* from, const Value& v) {
  if (vm.as_clip(v)) return vm.live_clip(v);
  if (!v.is_string()) return nullptr;
  Activation act = clip_activation(vm, from);
  return vm.as_clip(Value(resolve_target(vm, act, vm.to_string(v))));
}

Value swap_depths(Vm& vm, const CallInfo& call) {
  Self s = self(vm, call);
  if (!s || call.args.empty()) return Value();
  const Value& arg = call.args[0];
  if (arg.is_number()) {
    s.display->swap_depths(s.clip->id, to_int32(arg.as_number()));
  } else if (ClipObject* other = clip_arg(vm, s.clip, arg)) {
    s.display->swap_clips(s.clip->id, other->id);
  }
  return Value();
}

Value get_next_highest_depth(Vm& vm, const CallInfo& call) {
  Self s = self(vm, call);
  return s ? Value(s.display->next_highest_depth(s.clip->id)) : Value();
}

Value get_instance_at_depth(Vm& vm, const CallInfo& call) {
  Self s = self(vm, call);
  if (!s || call.args.empty()) return Value();
  double d = vm.to_number(call.args[0]);
  if (std::isnan(d)) return Value();
  Object* o = vm.clip_object(s.display->instance_at_depth(s.clip->id, to_int32(d)));
  return o ? Value(o) : Value();
}

Value get_bounds(Vm& vm, const CallInfo& call) {
  Self s = self(vm, call);
  if (!s) return Value();
  ClipId space = s.clip->id;
  if (!call.args.empty()) {
    ClipObject* target = clip_arg(vm, s.clip, call.args[0]);
    if (!target) return Value();
    space = target->id;
  }
  ClipBounds b = s.display->bounds(s.clip->id, space);
  Object* o = vm.new_object();
  vm.set(o, "xMin", Value(b.empty ? kNoBounds : b.x0));
  vm.set(o, "xMax", Value(b.empty ? kNoBounds : b.x1));
  vm.set(o, "yMin", Value(b.empty ? kNoBounds : b.y0));
  vm.set(o, "yMax", Value(b.empty ? kNoBounds : b.y1));
  return Value(o);
}

// localToGlobal and globalToLocal change the point object's x and y in place.
void convert_point(Vm& vm, const CallInfo& call, bool global) {
  Self s = self(vm, call);
  Object* point = call.args.empty() ? nullptr : call.args[0].as_object();
  if (!s || !point) return;
  Value vx = vm.get(point, "x"), vy = vm.get(point, "y");
  if (vx.is_undefined() || vy.is_undefined()) return;
  double x = vm.to_number(vx), y = vm.to_number(vy);
  if (global) {
    s.display->to_global(s.clip->id, x, y);
  } else {
    s.display->to_local(s.clip->id, x, y);
  }
  vm.set(point, "x", Value(x));
  vm.set(point, "y", Value(y));
}

Value local_to_global(Vm& vm, const CallInfo& call) {
  convert_point(vm, call, true);
  return Value();
}

Value global_to_local(Vm& vm, const CallInfo& call) {
  convert_point(vm, call, false);
  return Value();
}

ClipBounds box_through(const ClipMatrix& m, const ClipBounds& in) {
  ClipBounds out{INFINITY, INFINITY, -INFINITY, -INFINITY, false};
  for (double x : {in.x0, in.x1}) {
    for (double y : {in.y0, in.y1}) {
      double sx = m.a * x + m.c * y + m.tx, sy = m.b * x + m.d * y + m.ty;
      out.x0 = std::min(out.x0, sx), out.x1 = std::max(out.x1, sx);
      out.y0 = std::min(out.y0, sy), out.y1 = std::max(out.y1, sy);
    }
  }
  return out;
}

// hitTest(x, y, shapeFlag) on a point of the root's; hitTest(clip) on the two clips' bounds.
Value hit_test(Vm& vm, const CallInfo& call) {
  Self s = self(vm, call);
  if (!s || call.args.empty()) return Value::boolean(false);
  if (call.args.size() >= 2) {
    double x = vm.to_number(call.args[0]), y = vm.to_number(call.args[1]);
    bool shape = call.args.size() >= 3 && vm.to_boolean(call.args[2]);
    return Value::boolean(s.display->hit_point(s.clip->id, x, y, shape));
  }
  // An empty path names no clip here.
  if (call.args[0].is_string() && call.args[0].as_string().empty()) return Value::boolean(false);
  ClipObject* other = clip_arg(vm, s.clip, call.args[0]);
  if (!other) return Value::boolean(false);
  // Each box in the root's space, then the box of that on the stage: a turned root widens it.
  ClipId root = vm.host()->root();
  ClipBounds a = s.display->bounds(s.clip->id, root), b = s.display->bounds(other->id, root);
  if (a.empty || b.empty) return Value::boolean(false);
  if (GeomHost* g = vm.host()->geom()) {
    if (auto m = g->matrix(root)) {
      a = box_through(*m, a);
      b = box_through(*m, b);
    }
  }
  return Value::boolean(a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1);
}

}  // namespace

void install_movie_clip_display(Vm& vm) {
  Object* p = vm.clip_proto;
  vm.define_method(p, "swapDepths", swap_depths);
  vm.define_method(p, "getNextHighestDepth", get_next_highest_depth);
  vm.define_method(p, "getInstanceAtDepth", get_instance_at_depth);
  vm.define_method(p, "getBounds", get_bounds);
  vm.define_method(p, "localToGlobal", local_to_global);
  vm.define_method(p, "globalToLocal", global_to_local);
  vm.define_method(p, "hitTest", hit_test);
}

}  // namespace vantorel::player::avm1::builtins
