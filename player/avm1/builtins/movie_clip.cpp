// MovieClip: the timeline methods, through the stage interface.
#include <cmath>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/convert.h"
#include "player/avm1/machine.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Null when live_clip finds no clip for this; the methods below then do nothing and return
// undefined.
ClipObject* this_clip(Vm& vm, const CallInfo& call) { return vm.live_clip(call.this_value); }

Value play(Vm& vm, const CallInfo& call) {
  if (ClipObject* c = this_clip(vm, call)) vm.host()->play(c->id);
  return Value();
}

Value stop(Vm& vm, const CallInfo& call) {
  if (ClipObject* c = this_clip(vm, call)) vm.host()->stop(c->id);
  return Value();
}

// The frame argument is passed on unconverted, as goto_frame_value takes the script's value
// itself. A call without arguments leaves the clip alone.
void go(Vm& vm, const CallInfo& call, bool and_play) {
  ClipObject* c = this_clip(vm, call);
  if (!c || call.args.empty()) return;
  // Paths in the frame are relative to the clip.
  Activation act = clip_activation(vm, c);
  goto_frame_value(vm, act, c, call.args[0], and_play, 0, true);
}

Value goto_and_play(Vm& vm, const CallInfo& call) {
  go(vm, call, true);
  return Value();
}

Value goto_and_stop(Vm& vm, const CallInfo& call) {
  go(vm, call, false);
  return Value();
}

Value next_frame(Vm& vm, const CallInfo& call) {
  if (ClipObject* c = this_clip(vm, call)) vm.host()->goto_frame(c->id, vm.host()->current_frame(c->id) + 1, false);
  return Value();
}

Value prev_frame(Vm& vm, const CallInfo& call) {
  if (ClipObject* c = this_clip(vm, call)) {
    int f = vm.host()->current_frame(c->id) - 1;
    // Frames count from 1, so on the first frame f is 0 and the host is not called at all.
    if (f >= 1) vm.host()->goto_frame(c->id, f, false);
  }
  return Value();
}

// Scripts count depths from 0 where the stage's own begin at 16384.
constexpr int kScriptDepths = 16384;

// Script depth 5 becomes stage depth 16389; a missing argument counts as 0 and gives 16384.
// get_depth takes the same offset away again.
int depth_arg(Vm& vm, const CallInfo& call, size_t i) { return int_arg(vm, call, i, 0) + kScriptDepths; }

// The shared last step of the three methods that make clips. An id of 0 means the host made none.
// The object is fetched after construct_clip, and the script gets undefined if there is none by
// then.
Value made(Vm& vm, ClipId id, const Value& init) {
  if (!id) return Value();
  construct_clip(vm, id, init);
  Object* o = vm.clip_object(id);
  return o ? Value(o) : Value();
}

Value create_empty_movie_clip(Vm& vm, const CallInfo& call) {
  ClipObject* c = this_clip(vm, call);
  if (!c || call.args.size() < 2) return Value();
  // Arguments convert in order: the name, then the depth.
  std::string name = vm.to_string(call.args[0]);
  int depth = depth_arg(vm, call, 1);
  // The empty symbol name asks for a clip with no library symbol behind it.
  return made(vm, vm.host()->create_clip(c->id, name, depth, ""), Value());
}

Value attach_movie(Vm& vm, const CallInfo& call) {
  ClipObject* c = this_clip(vm, call);
  if (!c || call.args.size() < 3) return Value();
  std::string symbol = vm.to_string(call.args[0]);
  // An empty symbol would ask create_clip for an empty clip, as create_empty_movie_clip does, so
  // it stops here, before name and depth are converted.
  if (symbol.empty()) return Value();
  std::string name = vm.to_string(call.args[1]);
  int depth = depth_arg(vm, call, 2);
  ClipId id = vm.host()->create_clip(c->id, name, depth, symbol);
  return made(vm, id, call.arg(3));
}

Value duplicate_movie_clip(Vm& vm, const CallInfo& call) {
  ClipObject* c = this_clip(vm, call);
  if (!c || call.args.size() < 2) return Value();
  std::string name = vm.to_string(call.args[0]);
  int depth = depth_arg(vm, call, 1);
  ClipId id = vm.host()->duplicate_clip(c->id, name, depth);
  // The third argument is the init value, as the fourth is for attach_movie.
  return made(vm, id, call.arg(2));
}

Value remove_movie_clip(Vm& vm, const CallInfo& call) {
  if (ClipObject* c = this_clip(vm, call)) vm.host()->remove_clip(c->id);
  return Value();
}

Value get_depth(Vm& vm, const CallInfo& call) {
  ClipObject* c = this_clip(vm, call);
  // A clip at stage depth 1 reads as -16383, so scripts can see negative depths.
  return c ? Value(vm.host()->depth(c->id) - kScriptDepths) : Value();
}

Value movie_clip_ctor(Vm&, const CallInfo& call) { return call.this_value; }

}  // namespace

// A context for resolving paths and frames as if from code in the clip: target and base_clip are
// both the clip. stack_base is the stack's height at this moment, so make a new one for each use
// instead of keeping it.
Activation clip_activation(Vm& vm, ClipObject* clip) {
  Activation act;
  act.version = vm.version();
  act.scope = {{vm.global, Scope::Kind::Global}, {clip, Scope::Kind::Target}};
  act.this_value = Value(clip);
  act.target = act.base_clip = clip;
  act.stack_base = vm.stack.size();
  return act;
}

void install_movie_clip(Vm& vm) {
  // install_movie_clip_display adds its methods to this same clip_proto, so it has to run after
  // this function.
  vm.clip_proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(movie_clip_ctor);
  link_constructor(vm, ctor, vm.clip_proto);
  vm.define(vm.global, "MovieClip", Value(ctor));
  Object* p = vm.clip_proto;
  vm.define_method(p, "play", play);
  vm.define_method(p, "stop", stop);
  vm.define_method(p, "gotoAndPlay", goto_and_play);
  vm.define_method(p, "gotoAndStop", goto_and_stop);
  vm.define_method(p, "nextFrame", next_frame);
  vm.define_method(p, "prevFrame", prev_frame);
  // The flags are written out here to add kOnlyFrom6, as this method came with Flash Player 6.
  vm.define_method(p, "createEmptyMovieClip", create_empty_movie_clip, kDontEnum | kDontDelete | kOnlyFrom6);
  vm.define_method(p, "attachMovie", attach_movie);
  vm.define_method(p, "duplicateMovieClip", duplicate_movie_clip);
  vm.define_method(p, "removeMovieClip", remove_movie_clip);
  vm.define_method(p, "getDepth", get_depth);
}

}  // namespace vantorel::player::avm1::builtins
