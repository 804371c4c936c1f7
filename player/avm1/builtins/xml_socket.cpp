// XMLSocket without the network: connect answers false (a movie reaches no server, so
// onConnect never comes), send and close do nothing. The default onData still turns text
// into an XML document for onXML, for a movie that calls it itself.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value socket_ctor(Vm&, const CallInfo&) { return Value(); }

Value connect(Vm& vm, const CallInfo& call) {
  vm.note("not connected: " + vm.to_string(call.arg(0)) + ": a movie reaches no network");
  return Value::boolean(false);
}

Value nothing(Vm&, const CallInfo&) { return Value(); }

Value on_data(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self) return Value();
  Value arg[1] = {call.arg(0)};
  Value doc[1] = {vm.construct(vm.get(vm.global, "XML"), arg)};
  vm.call(vm.get(self, "onXML"), Value(self), doc);
  return Value();
}

}  // namespace

void install_xml_socket(Vm& vm) {
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(socket_ctor);
  link_constructor(vm, ctor, proto);
  vm.define(vm.global, "XMLSocket", Value(ctor));
  vm.define_method(proto, "connect", connect);
  vm.define_method(proto, "send", nothing);
  vm.define_method(proto, "close", nothing);
  vm.define_method(proto, "onData", on_data);
}

}  // namespace vantorel::player::avm1::builtins
