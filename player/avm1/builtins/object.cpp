// Object: the root of every prototype chain.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Object(x) and new Object(x) box a primitive and give an object back as it is.
Value object_ctor(Vm& vm, const CallInfo& call) {
  if (!call.args.empty() && !call.args[0].is_nullish()) return Value(vm.to_object(call.args[0]));
  if (call.construct) return call.this_value;
  return Value(vm.new_object());
}

Value to_string(Vm&, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (o && o->kind() == Object::Kind::Function) return Value("[type Function]");
  return Value("[object Object]");
}

Value value_of(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (o && (o->kind() == Object::Kind::Number || o->kind() == Object::Kind::Boolean ||
            o->kind() == Object::Kind::String)) {
    return o->primitive;
  }
  if (!o) return Value(vm.to_object(call.this_value));
  return call.this_value;
}

Value has_own_property(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (!o || call.args.empty()) return Value::boolean(false);
  std::string name = vm.to_string(call.args[0]);
  if (o->own(vm.key(name))) return Value::boolean(true);
  if (o->kind() == Object::Kind::Array) {
    // Elements and length are the array's own.
    Object* saved = o->proto();
    o->set_proto(nullptr);
    bool has = vm.has(o, name);
    o->set_proto(saved);
    return Value::boolean(has);
  }
  return Value::boolean(false);
}

Value is_property_enumerable(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (!o || call.args.empty()) return Value::boolean(false);
  const Property* p = o->own(vm.key(vm.to_string(call.args[0])));
  return Value::boolean(p && !(p->flags & kDontEnum));
}

Value is_prototype_of(Vm&, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  Object* o = call.arg(0).as_object();
  if (!self || !o) return Value::boolean(false);
  int guard = 0;
  for (Object* c = o->proto(); c && guard < 1000; c = c->proto(), ++guard) {
    if (c == self) return Value::boolean(true);
  }
  return Value::boolean(false);
}

Value add_property(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (!o || call.args.size() < 2) return Value::boolean(false);
  std::string name = vm.to_string(call.args[0]);
  Object* getter = call.args[1].as_object();
  Object* setter = call.arg(2).as_object();
  if (name.empty() || !getter || getter->kind() != Object::Kind::Function) return Value::boolean(false);
  if (setter && setter->kind() != Object::Kind::Function) setter = nullptr;
  Property* existing = o->own(vm.key(name));
  uint8_t flags = existing ? existing->flags : 0;
  Property& p = o->put(vm.key(name), name, Value(), flags);
  p.getter = getter;
  p.setter = setter;
  return Value::boolean(true);
}

}  // namespace

void install_object(Vm& vm) {
  // The two prototypes every other object needs, made before any constructor exists.
  vm.object_proto = vm.new_object(nullptr);
  vm.function_proto = vm.new_object(vm.object_proto);
  vm.function_proto->set_kind(Object::Kind::Function);
  // _global inherits nothing: not even toString.
  vm.global = vm.new_object(nullptr);

  FunctionObject* ctor = vm.new_native(object_ctor);
  vm.object_ctor = ctor;
  link_constructor(vm, ctor, vm.object_proto);
  vm.define(vm.global, "Object", Value(ctor));
  vm.define_method(vm.object_proto, "toString", to_string);
  vm.define_method(vm.object_proto, "toLocaleString", to_string);
  vm.define_method(vm.object_proto, "valueOf", value_of);
  vm.define_method(vm.object_proto, "hasOwnProperty", has_own_property);
  vm.define_method(vm.object_proto, "isPropertyEnumerable", is_property_enumerable);
  vm.define_method(vm.object_proto, "isPrototypeOf", is_prototype_of);
  vm.define_method(vm.object_proto, "addProperty", add_property);
}

}  // namespace vantorel::player::avm1::builtins
