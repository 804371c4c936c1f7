// Video (SWF 6 and later): the class of video objects. A video placed on the stage plays the
// frames the movie embeds for it, or once attachVideo(stream) is called, the pictures of a
// NetStream; clear() takes the picture shown away until the next. The first video object
// made gives the prototype its width, height, smoothing and deblocking properties.
#include <cmath>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/net_stream.h"
#include "player/avm1/video_host.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value video_ctor(Vm&, const CallInfo& call) { return call.construct ? call.this_value : Value(); }

// The video object a call is on, and the host that shows it; nullopt for anything else.
struct Target {
  VideoHost* host;
  ClipId id;
};
std::optional<Target> target_of(Vm& vm, const CallInfo& call) {
  ClipObject* clip = vm.live_clip(call.this_value);
  VideoHost* host = vm.host() ? vm.host()->videos() : nullptr;
  if (!clip || !host || !host->is_video(clip->id)) return std::nullopt;
  return Target{host, clip->id};
}

// attachVideo(netStream) shows the stream's pictures; attachVideo(null) the video's own
// frames again. A camera never plays here.
Value attach_video(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  if (!t) return Value();
  const Value source = call.arg(0);
  if (source.is_nullish()) {
    t->host->attach(t->id, 0);
    return Value();
  }
  const uint64_t stream = stream_pictures(vm, source);
  if (stream) t->host->attach(t->id, stream);
  else vm.note("Video.attachVideo ignored: no stream or camera plays here");
  return Value();
}

Value clear(Vm& vm, const CallInfo& call) {
  if (auto t = target_of(vm, call)) t->host->clear(t->id);
  return Value();
}

Value width(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  return Value(t ? t->host->picture_size(t->id).first : 0);
}

Value height(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  return Value(t ? t->host->picture_size(t->id).second : 0);
}

Value smoothing(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  return t ? Value::boolean(t->host->smoothing(t->id)) : Value();
}

Value set_smoothing(Vm& vm, const CallInfo& call) {
  if (auto t = target_of(vm, call)) t->host->set_smoothing(t->id, vm.to_boolean(call.arg(0)));
  return Value();
}

Value deblocking(Vm& vm, const CallInfo& call) {
  auto t = target_of(vm, call);
  return t ? Value(t->host->deblocking(t->id)) : Value();
}

// Levels 0 (as each packet says) to 6; anything else reads as 0.
Value set_deblocking(Vm& vm, const CallInfo& call) {
  if (auto t = target_of(vm, call)) {
    const double level = vm.to_number(call.arg(0));
    t->host->set_deblocking(t->id, std::isfinite(level) && level >= 0 && level <= 6 ? int(level) : 0);
  }
  return Value();
}

Value ignore(Vm&, const CallInfo&) { return Value(); }

}  // namespace

void video_made(Vm& vm, Object*) {
  Object* proto = vm.video_proto;
  if (!proto || proto->own(vm.key("smoothing"))) return;
  struct Accessor {
    const char* name;
    NativeFunction get, set;
  };
  const Accessor accessors[] = {{"smoothing", smoothing, set_smoothing},
                                {"deblocking", deblocking, set_deblocking},
                                {"height", height, ignore},
                                {"width", width, ignore}};
  for (const Accessor& a : accessors) {
    Property& p = proto->put(vm.key(a.name), a.name, Value(), kDontEnum | kDontDelete);
    p.getter = vm.new_native(a.get);
    p.setter = vm.new_native(a.set);
  }
}

void install_video(Vm& vm) {
  if (vm.version() < 6) return;
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(video_ctor);
  link_constructor(vm, ctor, proto);
  vm.define(vm.global, "Video", Value(ctor));
  vm.define_method(proto, "attachVideo", attach_video);
  vm.define_method(proto, "clear", clear);
  vm.video_proto = proto;
}

}  // namespace vantorel::player::avm1::builtins
