// setInterval, setTimeout, clearInterval and clearTimeout, on the movie's clock (Vm::timers).
#include <algorithm>
#include <cmath>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/limits.h"

namespace vantorel::player::avm1::builtins {

namespace {

bool is_function(const Value& v) {
  Object* o = v.as_object();
  return o && o->kind() == Object::Kind::Function;
}

// setInterval(fn, ms, args...) or setInterval(object, "method", ms, args...): the timer's id,
// undefined when the arguments name nothing to call or there are too many timers.
Value add_timer(Vm& vm, const CallInfo& call, bool repeat) {
  Vm::Timer t;
  size_t first_arg;
  if (is_function(call.arg(0))) {
    t.fn = call.arg(0);
    first_arg = 1;
  } else if (call.arg(0).as_object()) {
    t.this_value = call.arg(0);
    // Only the name is kept: nothing here checks that the object has such a method, so a wrong
    // name still gets a timer and an id.
    t.method = vm.to_string(call.arg(1));
    first_arg = 2;
  } else {
    return Value();
  }
  // A missing or undefined interval makes no timer, while null goes on to be converted to a
  // number.
  if (call.arg(first_arg).is_undefined()) return Value();
  double ms = vm.to_number(call.arg(first_arg));
  if (vm.timers.size() >= limits::kMaxTimers) return Value();
  // NaN, infinite and negative intervals become 0, then are raised to the minimum below; the 1e12
  // cap keeps the cast within int64_t. The fraction is dropped: 250.9 gives 250.
  int64_t period = std::isfinite(ms) && ms > 0 ? static_cast<int64_t>(std::min(ms, 1e12)) : 0;
  t.period = std::max(period, limits::kMinTimerInterval);
  t.due = vm.movie_clock + t.period;
  t.repeat = repeat;
  // What follows the interval is passed on: for (object, "method", 50, a, b) first_arg is 2, so a
  // and b are kept.
  for (size_t i = first_arg + 1; i < call.args.size(); ++i) t.args.push_back(call.args[i]);
  t.id = vm.next_timer_id++;
  vm.timers.push_back(std::move(t));
  // t was moved from, so the id is read from the stored timer.
  return Value(static_cast<double>(vm.timers.back().id));
}

Value set_interval_fn(Vm& vm, const CallInfo& call) { return add_timer(vm, call, true); }
Value set_timeout_fn(Vm& vm, const CallInfo& call) { return add_timer(vm, call, false); }

Value clear_timer_fn(Vm& vm, const CallInfo& call) {
  double id = vm.to_number(call.arg(0));
  // An id that converts to NaN equals none and removes nothing.
  std::erase_if(vm.timers, [&](const Vm::Timer& t) { return t.id == id; });
  return Value();
}

}  // namespace

void install_timers(Vm& vm) {
  vm.define_method(vm.global, "setInterval", set_interval_fn);
  vm.define_method(vm.global, "setTimeout", set_timeout_fn);
  // Intervals and timeouts share one list and one run of ids, so either name clears both kinds.
  vm.define_method(vm.global, "clearInterval", clear_timer_fn);
  vm.define_method(vm.global, "clearTimeout", clear_timer_fn);
}

}  // namespace vantorel::player::avm1::builtins
