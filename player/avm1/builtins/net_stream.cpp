// NetStream (SWF 6 and later), as far as a movie without network needs it: a stream on a
// connection keeps its buffer time, and none plays anything (a note goes to the trace log). NetConnection is in
// connections.cpp.
#include <string>
#include <string_view>

#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

// A NetConnection that is connected (to null: nothing else connects here).
bool connected(Vm& vm, const Value& v) {
  Object* o = v.as_object();
  if (!o || !vm.to_boolean(vm.get(o, "isConnected"))) return false;
  Object* ctor = vm.get(vm.global, "NetConnection").as_object();
  Object* proto = ctor ? vm.get(ctor, "prototype").as_object() : nullptr;
  int depth = 0;
  for (Object* p = o->proto(); p && depth < 256; p = p->proto(), ++depth)
    if (p == proto) return true;
  return false;
}

Value zero(Vm&, const CallInfo&) { return Value(0); }
Value ignore(Vm&, const CallInfo&) { return Value(); }

// A stream on a connection holds its buffer time (seconds) in its primitive slot; one on
// nothing holds nothing there.
Value buffer_time(Vm&, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  return self && self->primitive.is_number() ? self->primitive : Value();
}

// new NetStream(connection): a stream made on a connected NetConnection gets a buffer time of
// 0.1 s, and the first such stream gives the prototype it was made with its read-only
// properties (what a stream that plays nothing reads as 0).
Value construct(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!call.construct || !self) return Value();
  const bool on_connection = connected(vm, call.arg(0));
  if (on_connection) self->primitive = Value(0.1);
  Object* proto = self->proto();
  if (on_connection && proto) {
    for (const char* name :
         {"currentFps", "bufferLength", "bufferTime", "time", "liveDelay", "bytesLoaded", "bytesTotal"}) {
      if (proto->own(vm.key(name))) continue;
      Property& p = proto->put(vm.key(name), name, Value(), kDontEnum | kDontDelete);
      p.getter = vm.new_native(std::string_view(name) == "bufferTime" ? buffer_time : zero);
      p.setter = vm.new_native(ignore);
    }
  }
  return call.this_value;
}

Value play(Vm& vm, const CallInfo& call) {
  vm.note("NetStream.play(\"" + vm.to_string(call.arg(0)) + "\") ignored: the movie has no network");
  return Value();
}

// Only a number changes the buffer time, and only of a stream on a connection.
Value set_buffer_time(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (self && self->primitive.is_number() && call.arg(0).is_number()) self->primitive = call.arg(0);
  return Value();
}

Value nothing(Vm&, const CallInfo&) { return Value(); }

}  // namespace

void install_net_stream(Vm& vm) {
  if (vm.version() < 6) return;
  Object* stream = vm.new_object(vm.object_proto);
  FunctionObject* stream_ctor = vm.new_native(construct);
  link_constructor(vm, stream_ctor, stream);
  vm.define(vm.global, "NetStream", Value(stream_ctor));
  vm.define_method(stream, "play", play);
  vm.define_method(stream, "setBufferTime", set_buffer_time);
  for (const char* name : {"close", "pause", "seek", "receiveAudio", "receiveVideo", "attachAudio",
                           "attachVideo", "publish", "send"}) {
    vm.define_method(stream, name, nothing);
  }
}

}  // namespace vantorel::player::avm1::builtins
