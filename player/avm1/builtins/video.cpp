// Video (SWF 6 and later): the class of video objects. A movie's embedded videos play from
// the timeline by themselves; attachVideo would show a NetStream or a camera, which a movie
// here never has (no network, no devices), so it and clear change nothing.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value video_ctor(Vm&, const CallInfo& call) { return call.construct ? call.this_value : Value(); }

Value attach_video(Vm& vm, const CallInfo& call) {
  if (!call.arg(0).is_nullish()) vm.note("Video.attachVideo ignored: no stream or camera plays here");
  return Value();
}

Value clear(Vm&, const CallInfo&) { return Value(); }

}  // namespace

void install_video(Vm& vm) {
  if (vm.version() < 6) return;
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(video_ctor);
  link_constructor(vm, ctor, proto);
  vm.define(vm.global, "Video", Value(ctor));
  vm.define_method(proto, "attachVideo", attach_video);
  vm.define_method(proto, "clear", clear);
}

}  // namespace vantorel::player::avm1::builtins
