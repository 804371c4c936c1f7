// Function: call and apply.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Function(x) gives x back, Function() a bare object (no prototype at all); new Function()
// an empty object.
Value function_ctor(Vm& vm, const CallInfo& call) {
  if (!call.construct && !call.args.empty()) return call.args[0];
  return call.construct ? call.this_value : Value(vm.new_object(nullptr));
}

Value this_for(const CallInfo& call) {
  Value t = call.arg(0);
  return t.is_nullish() ? Value() : t;
}

Value call_method(Vm& vm, const CallInfo& call) {
  std::span<const Value> rest = call.args.size() > 1 ? call.args.subspan(1) : std::span<const Value>{};
  return vm.call(call.this_value, this_for(call), rest);
}

Value apply_method(Vm& vm, const CallInfo& call) {
  std::vector<Value> args;
  if (Object* list = call.arg(1).as_object()) {
    double n = vm.to_number(vm.get(list, "length"));
    size_t count = n > 0 && n < 1 << 20 ? static_cast<size_t>(n) : 0;
    for (size_t i = 0; i < count; ++i) args.push_back(vm.get(list, std::to_string(i)));
  }
  return vm.call(call.this_value, this_for(call), args);
}

}  // namespace

void install_function(Vm& vm) {
  FunctionObject* ctor = vm.new_native(function_ctor);
  link_constructor(vm, ctor, vm.function_proto);
  vm.define(vm.global, "Function", Value(ctor), kDontEnum | kOnlyFrom6);
  // SWF 5 functions are objects of no class: they inherit nothing (not even valueOf).
  if (vm.version() < 6) vm.function_proto->set_proto(nullptr);
  vm.define_method(vm.function_proto, "call", call_method);
  vm.define_method(vm.function_proto, "apply", apply_method);
}

}  // namespace vantorel::player::avm1::builtins
