// Math: functions of numbers and the constants.
#include <cmath>
#include <numbers>

#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Every Math function converts its first two arguments, in order, whether it uses them or
// not (valueOf runs for each); a missing one is NaN.
struct Args {
  double x, y;
};
Args args2(Vm& vm, const CallInfo& call) {
  double x = call.args.size() > 0 ? vm.to_number(call.args[0]) : std::nan("");
  double y = call.args.size() > 1 ? vm.to_number(call.args[1]) : std::nan("");
  return {x, y};
}

#define VANTOREL_MATH1(name, expr)                        \
  Value name(Vm& vm, const CallInfo& call) {              \
    double x = args2(vm, call).x;                         \
    return Value(static_cast<double>(expr));              \
  }

VANTOREL_MATH1(abs_, std::fabs(x))
VANTOREL_MATH1(acos_, std::acos(x))
VANTOREL_MATH1(asin_, std::asin(x))
VANTOREL_MATH1(atan_, std::atan(x))
VANTOREL_MATH1(ceil_, std::ceil(x))
VANTOREL_MATH1(cos_, std::cos(x))
VANTOREL_MATH1(exp_, std::exp(x))
VANTOREL_MATH1(floor_, std::floor(x))
VANTOREL_MATH1(log_, std::log(x))
VANTOREL_MATH1(sin_, std::sin(x))
VANTOREL_MATH1(sqrt_, std::sqrt(x))
VANTOREL_MATH1(tan_, std::tan(x))
VANTOREL_MATH1(round_, std::floor(x + 0.5))
#undef VANTOREL_MATH1

Value atan2_(Vm& vm, const CallInfo& call) {
  auto [y, x] = args2(vm, call);
  return Value(std::atan2(y, x));
}
// NaN in, NaN out: C's pow gives 1 for pow(1, NaN) and pow(NaN, 0), and Flash does not for
// numbers (Math.pow(1) is NaN); a base that had to be converted keeps C's answer
// (Math.pow(true) is 1).
Value pow_(Vm& vm, const CallInfo& call) {
  auto [x, y] = args2(vm, call);
  const bool converted_base = call.args.size() > 0 && call.args[0].is_boolean();
  if (std::isnan(x) || (std::isnan(y) && !converted_base)) return Value(std::nan(""));
  // Flash takes positive fractional powers of positive numbers through logarithms, a last
  // bit apart from the correctly rounded result (its pow(2, 0.5) is not Math.SQRT2), and a
  // negative power as one over the positive one.
  if (x > 0 && std::isfinite(x) && std::isfinite(y) && y != std::trunc(y))
    return Value(y > 0 ? std::exp(y * std::log(x)) : 1 / std::pow(x, -y));
  return Value(std::pow(x, y));
}

// Math.max and Math.min take two numbers: with none they give the identity, with one NaN.
Value max_(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value(-INFINITY);
  auto [x, y] = args2(vm, call);
  if (std::isnan(x) || std::isnan(y)) return Value(std::nan(""));
  return Value(std::max(x, y));
}

Value min_(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value(INFINITY);
  auto [x, y] = args2(vm, call);
  if (std::isnan(x) || std::isnan(y)) return Value(std::nan(""));
  return Value(std::min(x, y));
}

Value random_(Vm& vm, const CallInfo& call) {
  args2(vm, call);
  return Value(vm.random_unit());
}

}  // namespace

void install_math(Vm& vm) {
  Object* m = vm.new_object();
  vm.define(vm.global, "Math", Value(m));
  struct Entry {
    const char* name;
    NativeFunction f;
  };
  const Entry fns[] = {{"abs", abs_},   {"acos", acos_},   {"asin", asin_}, {"atan", atan_},
                       {"atan2", atan2_}, {"ceil", ceil_}, {"cos", cos_},   {"exp", exp_},
                       {"floor", floor_}, {"log", log_},   {"max", max_},   {"min", min_},
                       {"pow", pow_},   {"random", random_}, {"round", round_}, {"sin", sin_},
                       {"sqrt", sqrt_}, {"tan", tan_}};
  for (const Entry& e : fns) vm.define_method(m, e.name, e.f);
  uint8_t fixed = kDontEnum | kDontDelete | kReadOnly;
  vm.define(m, "E", Value(std::numbers::e), fixed);
  vm.define(m, "LN10", Value(std::numbers::ln10), fixed);
  vm.define(m, "LN2", Value(std::numbers::ln2), fixed);
  vm.define(m, "LOG10E", Value(std::numbers::log10e), fixed);
  vm.define(m, "LOG2E", Value(std::numbers::log2e), fixed);
  vm.define(m, "PI", Value(std::numbers::pi), fixed);
  vm.define(m, "SQRT1_2", Value(std::numbers::sqrt2 / 2), fixed);
  vm.define(m, "SQRT2", Value(std::numbers::sqrt2), fixed);
}

}  // namespace vantorel::player::avm1::builtins
