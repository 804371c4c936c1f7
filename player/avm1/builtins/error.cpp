// Error: a message and a name, and toString giving the message.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

// new Error(message); Error(message) called as a function makes nothing.
Value error_ctor(Vm& vm, const CallInfo& call) {
  if (!call.construct) return Value();
  Object* o = call.this_value.as_object();
  if (!call.args.empty() && !call.args[0].is_undefined()) vm.set(o, "message", call.args[0]);
  return Value(o);
}

// The message as it is: an object stays one.
Value to_string(Vm& vm, const CallInfo& call) { return vm.get(call.this_value.as_object(), "message"); }

}  // namespace

void install_error(Vm& vm) {
  vm.error_proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(error_ctor);
  link_constructor(vm, ctor, vm.error_proto);
  vm.define(vm.global, "Error", Value(ctor));
  vm.define(vm.error_proto, "message", Value("Error"));
  vm.define(vm.error_proto, "name", Value("Error"));
  vm.define_method(vm.error_proto, "toString", to_string);
}

}  // namespace vantorel::player::avm1::builtins
