// Object: the root of every prototype chain.
#include "player/avm1/builtins/builtins.h"
#include "player/avm1/limits.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Object(x) and new Object(x) box a primitive and give an object back as it is; Object()
// called without one is a bare object, with no prototype at all.
// Object(primitive) boxes it under its class's prototype as the class has it now (a
// String.prototype a script replaced with a number lends nothing).
Value object_ctor(Vm& vm, const CallInfo& call) {
  if (!call.args.empty() && !call.args[0].is_nullish()) {
    Object* box = vm.to_object(call.args[0]);
    const Value& v = call.args[0];
    const char* cls = v.is_string() ? "String" : v.is_number() ? "Number" : v.is_boolean() ? "Boolean" : nullptr;
    if (Object* ctor = cls ? vm.lookup(vm.global, cls, false).as_object() : nullptr)
      box->set_proto(vm.lookup(ctor, "prototype", false).as_object());
    return Value(box);
  }
  if (call.construct) return call.this_value;
  return Value(vm.new_object(nullptr));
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
  // __proto__ is every object's own (hidden) property.
  if (vm.key(name) == "__proto__") return Value::boolean(o->proto() != nullptr);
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
  // The setter may be null but must be given.
  if (!o || call.args.size() < 3) return Value::boolean(false);
  std::string name = vm.to_string(call.args[0]);
  Object* getter = call.args[1].as_object();
  Object* setter = call.arg(2).as_object();
  if (name.empty() || !getter || getter->kind() != Object::Kind::Function) return Value::boolean(false);
  if (setter && setter->kind() != Object::Kind::Function) setter = nullptr;
  Property* existing = o->own(vm.key(name));
  if (!existing) vm.accessor_made(o, vm.key(name));
  uint16_t flags = existing ? existing->flags : 0;
  // The value stored before stays behind the pair (a watcher sees it as the old value).
  Value stored = existing ? existing->value : Value();
  Property& p = o->put(vm.key(name), name, std::move(stored), flags);
  p.getter = getter;
  p.setter = setter;
  return Value::boolean(true);
}

// watch(name, callback[, userData]): false without a name or a function to call.
Value watch(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  Object* callback = call.arg(1).as_object();
  if (!o || call.args.empty() || !callback || callback->kind() != Object::Kind::Function) return Value::boolean(false);
  std::string key = vm.key(vm.to_string(call.args[0]));
  for (Object::Watcher& w : o->watchers) {
    if (w.key == key) {
      w.callback = callback;
      w.user_data = call.arg(2);
      return Value::boolean(true);
    }
  }
  if (o->watchers.size() >= limits::kMaxWatchers) return Value::boolean(false);
  o->watchers.push_back({key, callback, call.arg(2), false});
  return Value::boolean(true);
}

Value unwatch(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (!o || call.args.empty()) return Value::boolean(false);
  std::string key = vm.key(vm.to_string(call.args[0]));
  for (auto it = o->watchers.begin(); it != o->watchers.end(); ++it) {
    if (it->key == key) {
      o->watchers.erase(it);
      return Value::boolean(true);
    }
  }
  return Value::boolean(false);
}

}  // namespace

void install_object(Vm& vm) {
  // The two prototypes every other object needs, made before any constructor exists.
  vm.object_proto = vm.new_object(nullptr);
  // Function.prototype is a plain object: typeof says "object", and it cannot be called.
  vm.function_proto = vm.new_object(vm.object_proto);
  // _global inherits nothing: not even toString.
  vm.global = vm.new_object(nullptr);

  FunctionObject* ctor = vm.new_native(object_ctor);
  vm.object_ctor = ctor;
  link_constructor(vm, ctor, vm.object_proto);
  // Object.prototype, unlike the other classes' prototypes, cannot be replaced.
  ctor->own("prototype")->flags |= kReadOnly;
  vm.define(vm.global, "Object", Value(ctor));
  vm.define_method(vm.object_proto, "toString", to_string);
  vm.define_method(vm.object_proto, "toLocaleString", to_string);
  vm.define_method(vm.object_proto, "valueOf", value_of);
  // These came with SWF 6.
  constexpr uint16_t kSwf6Method = kDontEnum | kDontDelete | kOnlyFrom6;
  vm.define_method(vm.object_proto, "hasOwnProperty", has_own_property, kSwf6Method);
  vm.define_method(vm.object_proto, "isPropertyEnumerable", is_property_enumerable, kSwf6Method);
  vm.define_method(vm.object_proto, "isPrototypeOf", is_prototype_of, kSwf6Method);
  vm.define_method(vm.object_proto, "addProperty", add_property, kSwf6Method);
  vm.define_method(vm.object_proto, "watch", watch, kSwf6Method);
  vm.define_method(vm.object_proto, "unwatch", unwatch, kSwf6Method);
}

}  // namespace vantorel::player::avm1::builtins
