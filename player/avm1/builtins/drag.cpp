// Dragging a clip with the pointer (startDrag, stopDrag, as methods and as actions) and the
// mouse properties every clip has (enabled, useHandCursor).
#include <cmath>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/input_host.h"

namespace vantorel::player::avm1::builtins {

namespace {

InputHost* input(Vm& vm) { return vm.host() ? vm.host()->input() : nullptr; }

Value start_drag_method(Vm& vm, const CallInfo& call) {
  ClipObject* c = vm.as_clip(call.this_value);
  if (!c) return Value();
  std::optional<DragBounds> bounds;
  if (call.args.size() >= 5) {
    bounds = DragBounds{vm.to_number(call.args[1]), vm.to_number(call.args[2]), vm.to_number(call.args[3]),
                        vm.to_number(call.args[4])};
  }
  start_drag(vm, c, vm.to_boolean(call.arg(0)), bounds);
  return Value();
}

Value stop_drag_method(Vm& vm, const CallInfo&) {
  stop_drag(vm);
  return Value();
}

}  // namespace

void start_drag(Vm& vm, ClipObject* clip, bool lock_center, std::optional<DragBounds> bounds) {
  InputHost* in = input(vm);
  if (!in || !clip || !vm.host()->exists(clip->id)) return;
  // A side that is not a number leaves the clip free along that axis.
  if (bounds) {
    for (double* v : {&bounds->left, &bounds->top, &bounds->right, &bounds->bottom}) {
      if (std::isnan(*v)) *v = 0;
    }
  }
  in->start_drag(clip->id, lock_center, bounds);
}

void stop_drag(Vm& vm) {
  if (InputHost* in = input(vm)) in->stop_drag();
}

void install_drag(Vm& vm) {
  Object* p = vm.clip_proto;
  vm.define_method(p, "startDrag", start_drag_method);
  vm.define_method(p, "stopDrag", stop_drag_method);
  vm.define(p, "enabled", Value::boolean(true));
  vm.define(p, "useHandCursor", Value::boolean(true));
}

}  // namespace vantorel::player::avm1::builtins
