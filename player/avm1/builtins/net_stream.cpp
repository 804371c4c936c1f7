// NetConnection and NetStream (SWF 6 and later), as far as a movie without network needs
// them: a connection to null (the local, "progressive" kind) connects and nothing else does;
// a stream keeps its buffer time and plays nothing. Each refusal leaves a note in the trace
// log.
#include <string>

#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value same_object(Vm&, const CallInfo& call) { return call.construct ? call.this_value : Value(); }

Value connect(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self) return Value();
  const Value url = call.arg(0);
  const bool local = call.args.empty() || url.is_nullish();
  if (!local) vm.note("NetConnection.connect(\"" + vm.to_string(url) + "\") refused: the movie has no network");
  vm.set(self, "isConnected", Value::boolean(local));
  vm.set(self, "uri", local ? Value("null") : url);
  return Value::boolean(local);
}

Value close_connection(Vm& vm, const CallInfo& call) {
  if (Object* self = call.this_value.as_object()) vm.set(self, "isConnected", Value::boolean(false));
  return Value();
}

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
  Object* connection = vm.new_object(vm.object_proto);
  FunctionObject* connection_ctor = vm.new_native(same_object);
  link_constructor(vm, connection_ctor, connection);
  vm.define(vm.global, "NetConnection", Value(connection_ctor));
  vm.define_method(connection, "connect", connect);
  vm.define_method(connection, "close", close_connection);
  vm.define_method(connection, "call", nothing);
  vm.define_method(connection, "addHeader", nothing);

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
