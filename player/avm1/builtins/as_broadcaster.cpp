// AsBroadcaster: gives an object a list of listeners (_listeners) and the methods that add,
// remove and call them. Key and Mouse are broadcasters from SWF 6 on.
#include <algorithm>
#include <vector>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/limits.h"
#include "player/avm1/operators.h"

namespace vantorel::player::avm1::builtins {

namespace {

// The _listeners of the broadcaster a method was called on: any object with a length (a
// script may replace the array, or its push and splice, and Flash uses what is there).
Object* listeners_of(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  return self ? vm.get(self, "_listeners").as_object() : nullptr;
}

size_t listener_count(Vm& vm, Object* list) {
  double n = vm.to_number(vm.get(list, "length"));
  // The list holds at most what its length says, and never more than an array could.
  return n > 0 ? static_cast<size_t>(std::min<double>(n, limits::kMaxDenseArray)) : 0;
}

Value call_list_method(Vm& vm, Object* list, const char* name, std::span<const Value> args) {
  return vm.call(vm.get(list, name), Value(list), args);
}

// Removes (with _listeners.splice) the first listener equal to v (==); false when none is.
bool remove_listener(Vm& vm, Object* list, const Value& v) {
  size_t n = listener_count(vm, list);
  for (size_t i = 0; i < n; ++i) {
    vm.tick();
    if (loose_equals(vm, vm.get(list, std::to_string(i)), v)) {
      Value args[2] = {Value(static_cast<double>(i)), Value(1)};
      call_list_method(vm, list, "splice", args);
      return true;
    }
  }
  return false;
}

// Once on the list: removeListener first, then _listeners.push.
Value add_listener(Vm& vm, const CallInfo& call) {
  Value self = call.this_value;
  Value args[1] = {call.arg(0)};
  vm.call(vm.get_member(self, "removeListener"), self, args);
  if (Object* list = listeners_of(vm, call)) call_list_method(vm, list, "push", args);
  return Value::boolean(true);
}

Value remove_listener_method(Vm& vm, const CallInfo& call) {
  Object* list = listeners_of(vm, call);
  return Value::boolean(list && remove_listener(vm, list, call.arg(0)));
}

// Calls the named method of each listener, in the order they were added, with the rest of
// the arguments. Listeners added or removed meanwhile change nothing for this broadcast.
Value broadcast_message(Vm& vm, const CallInfo& call) {
  Object* list = listeners_of(vm, call);
  if (!list || call.args.empty()) return Value();
  std::string name = vm.to_string(call.args[0]);
  std::vector<Value> targets;
  size_t n = listener_count(vm, list);
  for (size_t i = 0; i < n; ++i) {
    vm.tick();
    targets.push_back(vm.get(list, std::to_string(i)));
  }
  std::span<const Value> rest = call.args.subspan(1);
  for (const Value& t : targets) {
    Value fn = vm.get_member(t, name);
    if (fn.is_object() && fn.as_object()->kind() == Object::Kind::Function) vm.call(fn, t, rest);
  }
  return targets.empty() ? Value() : Value::boolean(true);
}

Value initialize(Vm& vm, const CallInfo& call) {
  Object* target = call.arg(0).as_object();
  // A reference to a removed clip stands for the clip now at its path, if any.
  if (vm.as_clip(call.arg(0))) target = vm.live_clip(call.arg(0));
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
  // SWF 5 sees the function alone.
  vm.define(b, "prototype", vm.get(b, "prototype"), kDontEnum | kDontDelete | kOnlyFrom6);
  vm.define_method(b, "initialize", initialize, kDontEnum | kOnlyFrom6);
  vm.define_method(b, "addListener", add_listener, kDontEnum | kOnlyFrom6);
  vm.define_method(b, "removeListener", remove_listener_method, kDontEnum | kOnlyFrom6);
  vm.define_method(b, "broadcastMessage", broadcast_message, kDontEnum | kOnlyFrom6);
  return b;
}

}  // namespace vantorel::player::avm1::builtins
