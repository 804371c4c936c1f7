// ASnative(family, index): the built-in functions by Flash's own numbers, for the families
// the engine has (101: Object.prototype's methods, 200: Math; of 901, createEmptyMovieClip).
// An index of Math that names no function still gives one: it converts two arguments and
// answers NaN.
#include <cmath>

#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

constexpr const char* kObjectMethods[] = {"watch",    "unwatch",        "addProperty",   "valueOf",
                                          "toString", "hasOwnProperty", "isPrototypeOf", "isPropertyEnumerable"};
constexpr const char* kMathFunctions[] = {"abs", "min",   "max",    "sin",   "cos",  "atan2",
                                          "tan", "exp",   "log",    "sqrt",  "round", "random",
                                          "floor", "ceil", "atan", "asin", "acos", "pow"};

Value math_unknown(Vm& vm, const CallInfo& call) {
  for (size_t i = 0; i < 2 && i < call.args.size(); ++i) vm.to_number(call.args[i]);
  return Value(std::nan(""));
}

template <size_t N>
Value named(Vm& vm, Object* from, const char* const (&names)[N], int32_t index) {
  if (!from || index < 0 || static_cast<size_t>(index) >= N) return Value();
  return vm.lookup(from, names[index], false);
}

Value as_native(Vm& vm, const CallInfo& call) {
  if (call.args.size() < 2) return Value();
  int32_t family = int_arg(vm, call, 0, -1);
  int32_t index = int_arg(vm, call, 1, -1);
  if (family == 101) return named(vm, vm.object_proto, kObjectMethods, index);
  // 901, 2: MovieClip's createEmptyMovieClip.
  if (family == 901 && index == 2) {
    return vm.clip_proto ? vm.lookup(vm.clip_proto, "createEmptyMovieClip", false) : Value();
  }
  if (family == 200) {
    Value m = named(vm, vm.lookup(vm.global, "Math", false).as_object(), kMathFunctions, index);
    if (m.is_object() || index < 0) return m;
    return Value(vm.new_native(math_unknown));
  }
  return Value();
}

}  // namespace

void install_asnative(Vm& vm) { vm.define_method(vm.global, "ASnative", as_native); }

}  // namespace vantorel::player::avm1::builtins
