// Number: the boxed number, toString with a radix, and the constants.
#include <cmath>
#include <limits>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/convert.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Gives scripts the Number class over one shared slot, the object's primitive. Called with new,
// the constructor marks the object it was handed as a number box and stores the converted value
// there; called plainly, it returns the bare number. toString and valueOf both read the value back
// through this_number.
Value number_ctor(Vm& vm, const CallInfo& call) {
  double n = call.args.empty() ? 0.0 : vm.to_number(call.args[0]);
  if (!call.construct) return Value(n);
  Object* o = call.this_value.as_object();
  o->set_kind(Object::Kind::Number);
  o->primitive = Value(n);
  return call.this_value;
}

double this_number(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (o && o->kind() == Object::Kind::Number) return o->primitive.as_number();
  if (call.this_value.is_number()) return call.this_value.as_number();
  // Converting an object that boxes no number would ask this valueOf again, without end.
  if (o) return std::nan("");
  // Only a this that is neither an object nor a number gets here, such as a string.
  return vm.to_number(call.this_value);
}

Value to_string(Vm& vm, const CallInfo& call) {
  double n = this_number(vm, call);
  int32_t radix = int_arg(vm, call, 0, 10);
  // A radix outside 2 to 36 falls back to decimal instead of failing: 1 and 37 act like 10.
  if (radix < 2 || radix > 36 || radix == 10) return Value(number_to_string(n));
  return Value(number_to_string_radix(n, radix));
}

Value value_of(Vm& vm, const CallInfo& call) { return Value(this_number(vm, call)); }

}  // namespace

void install_number(Vm& vm) {
  // Reads vm.object_proto, so install_object has to run first.
  vm.number_proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(number_ctor);
  link_constructor(vm, ctor, vm.number_proto);
  vm.define(vm.global, "Number", Value(ctor));
  vm.define_method(vm.number_proto, "toString", to_string);
  vm.define_method(vm.number_proto, "valueOf", value_of);
  uint8_t fixed = kDontEnum | kDontDelete | kReadOnly;
  vm.define(ctor, "MAX_VALUE", Value(std::numeric_limits<double>::max()), fixed);
  // The smallest positive subnormal, about 4.9e-324; numeric_limits::min() would give the smallest
  // normal double, about 2.2e-308.
  vm.define(ctor, "MIN_VALUE", Value(std::numeric_limits<double>::denorm_min()), fixed);
  vm.define(ctor, "NaN", Value(std::numeric_limits<double>::quiet_NaN()), fixed);
  vm.define(ctor, "NEGATIVE_INFINITY", Value(-std::numeric_limits<double>::infinity()), fixed);
  vm.define(ctor, "POSITIVE_INFINITY", Value(std::numeric_limits<double>::infinity()), fixed);
}

}  // namespace vantorel::player::avm1::builtins
