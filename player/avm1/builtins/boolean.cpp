// Boolean: the boxed boolean.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

// With new, the object already made as this becomes the box and is returned; a plain call returns
// a primitive. new Boolean() boxes false, because empty args stop the && before args[0] is read.
Value boolean_ctor(Vm& vm, const CallInfo& call) {
  if (!call.construct && call.args.empty()) return Value();  // Boolean() is undefined
  bool b = !call.args.empty() && vm.to_boolean(call.args[0]);
  if (!call.construct) return Value::boolean(b);
  Object* o = call.this_value.as_object();
  // The kind is what this_boolean tests before it reads primitive, so the two are set together.
  o->set_kind(Object::Kind::Boolean);
  o->primitive = Value::boolean(b);
  return call.this_value;
}

// A box gives its stored value; any other this, even one with no object, is converted by
// to_boolean.
bool this_boolean(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (o && o->kind() == Object::Kind::Boolean) return o->primitive.as_boolean();
  return vm.to_boolean(call.this_value);
}

Value to_string(Vm& vm, const CallInfo& call) { return Value(this_boolean(vm, call) ? "true" : "false"); }
Value value_of(Vm& vm, const CallInfo& call) { return Value::boolean(this_boolean(vm, call)); }

}  // namespace

void install_boolean(Vm& vm) {
  vm.boolean_proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(boolean_ctor);
  link_constructor(vm, ctor, vm.boolean_proto);
  vm.define(vm.global, "Boolean", Value(ctor));
  vm.define_method(vm.boolean_proto, "toString", to_string);
  vm.define_method(vm.boolean_proto, "valueOf", value_of);
}

}  // namespace vantorel::player::avm1::builtins
