// NetStream (SWF 6 and later), as far as a movie without network needs it: a stream keeps its
// buffer time and plays nothing, with a note in the trace log. NetConnection is in
// connections.cpp.
#include <string>

#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value same_object(Vm&, const CallInfo& call) { return call.construct ? call.this_value : Value(); }

Value play(Vm& vm, const CallInfo& call) {
  vm.note("NetStream.play(\"" + vm.to_string(call.arg(0)) + "\") ignored: the movie has no network");
  return Value();
}

// Only a number changes the buffer time.
Value set_buffer_time(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (self && call.arg(0).is_number()) vm.set(self, "bufferTime", call.arg(0));
  return Value();
}

Value nothing(Vm&, const CallInfo&) { return Value(); }

}  // namespace

void install_net_stream(Vm& vm) {
  if (vm.version() < 6) return;
  Object* stream = vm.new_object(vm.object_proto);
  FunctionObject* stream_ctor = vm.new_native(same_object);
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
