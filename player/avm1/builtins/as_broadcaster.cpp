// AsBroadcaster: gives an object a list of listeners (_listeners) and the methods that add,
// remove and call them. Key and Mouse are broadcasters from SWF 6 on.
#include <vector>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/operators.h"

namespace vantorel::player::avm1::builtins {

namespace {

ArrayObject* listeners_of(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self) return nullptr;
  Object* l = vm.get(self, "_listeners").as_object();
  if (!l || l->kind() != Object::Kind::Array) return nullptr;
  return static_cast<ArrayObject*>(l);
}

// Removes the first listener strictly equal to v; false when there was none.
bool remove_listener(ArrayObject* list, const Value& v) {
  for (size_t i = 0; i < list->elements.size(); ++i) {
    if (strict_equals(list->elements[i], v)) {
      list->elements.erase(list->elements.begin() + static_cast<std::ptrdiff_t>(i));
      return true;
    }
  }
  return false;
}

Value add_listener(Vm& vm, const CallInfo& call) {
  ArrayObject* list = listeners_of(vm, call);
  if (!list) return Value::boolean(false);
  Value v = call.arg(0);
  remove_listener(list, v);  // a listener is on the list once
  vm.charge(sizeof(Value));
  list->elements.push_back(v);
  return Value::boolean(true);
}

Value remove_listener_method(Vm& vm, const CallInfo& call) {
  ArrayObject* list = listeners_of(vm, call);
  return Value::boolean(list && remove_listener(list, call.arg(0)));
}

// Calls the named method of each listener, in the order they were added, with the rest of
// the arguments. Listeners added or removed meanwhile change nothing for this broadcast.
Value broadcast_message(Vm& vm, const CallInfo& call) {
  ArrayObject* list = listeners_of(vm, call);
  if (!list || call.args.empty()) return Value();
  std::string name = vm.to_string(call.args[0]);
  std::vector<Value> targets = list->elements;
  std::span<const Value> rest = call.args.subspan(1);
  for (const Value& t : targets) {
    Value fn = vm.get_member(t, name);
    if (fn.is_object() && fn.as_object()->kind() == Object::Kind::Function) vm.call(fn, t, rest);
  }
  return targets.empty() ? Value() : Value::boolean(true);
}

Value initialize(Vm& vm, const CallInfo& call) {
  Object* target = call.arg(0).as_object();
  Object* self = call.this_value.as_object();
  if (target && self) make_broadcaster(vm, target, self);
  return Value();
}

// AsBroadcaster is a function; new AsBroadcaster() is a plain object.
Value as_broadcaster_ctor(Vm&, const CallInfo&) { return Value(); }

}  // namespace

void make_broadcaster(Vm& vm, Object* target, Object* broadcaster) {
  for (const char* m : {"addListener", "removeListener", "broadcastMessage"})
    vm.define(target, m, vm.get(broadcaster, m));
  vm.define(target, "_listeners", Value(vm.new_array()));
}

Object* install_as_broadcaster(Vm& vm) {
  Object* b = vm.new_native(as_broadcaster_ctor, true);
  vm.define(vm.global, "AsBroadcaster", Value(b));
  vm.define_method(b, "initialize", initialize);
  vm.define_method(b, "addListener", add_listener);
  vm.define_method(b, "removeListener", remove_listener_method);
  vm.define_method(b, "broadcastMessage", broadcast_message);
  return b;
}

}  // namespace vantorel::player::avm1::builtins
