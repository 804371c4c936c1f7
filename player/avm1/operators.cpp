#include "player/avm1/operators.h"

#include <cmath>

#include "player/avm1/limits.h"
#include "player/avm1/strings.h"
#include "player/avm1/vm.h"

namespace vantorel::player::avm1 {

std::string concat(Vm& vm, const std::string& a, const std::string& b) {
  if (a.size() + b.size() > limits::kMaxString) throw ScriptAbort{"string too long"};
  vm.charge(a.size() + b.size());
  return a + b;
}

Value add_values(Vm& vm, const Value& a, const Value& b) {
  // Two primitives are their own primitives: no conversion can run a script.
  if (!a.is_object() && !b.is_object()) {
    if (a.is_string() || b.is_string()) {
      std::string xb, yb;
      const std::string& x = a.is_string() ? a.as_string() : (xb = vm.to_string(a));
      const std::string& y = b.is_string() ? b.as_string() : (yb = vm.to_string(b));
      return Value(concat(vm, x, y));
    }
    double x = vm.to_number(a);
    double y = vm.to_number(b);
    return Value(x + y);
  }
  // Flash converts the right operand first.
  Value pb = vm.to_primitive(b);
  Value pa = vm.to_primitive(a);
  // A side whose valueOf gave an object is converted again, from the start.
  if (pa.is_string() || pb.is_string()) {
    // A string side is read where it is; the other is converted (left first).
    std::string xb, yb;
    const std::string& x = pa.is_string() ? pa.as_string() : (xb = vm.to_string(pa.is_object() ? a : pa));
    const std::string& y = pb.is_string() ? pb.as_string() : (yb = vm.to_string(pb.is_object() ? b : pb));
    return Value(concat(vm, x, y));
  }
  double x = pa.is_object() ? vm.to_number(a) : vm.to_number(pa);
  double y = pb.is_object() ? vm.to_number(b) : vm.to_number(pb);
  return Value(x + y);
}

bool strict_equals(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Value::Type::Undefined:
    case Value::Type::Null: return true;
    case Value::Type::Boolean: return a.as_boolean() == b.as_boolean();
    // In ActionScript 1/2 NaN equals NaN.
    case Value::Type::Number:
      return a.as_number() == b.as_number() || (std::isnan(a.as_number()) && std::isnan(b.as_number()));
    case Value::Type::String: return a.as_string() == b.as_string();
    case Value::Type::Object: return a.as_object() == b.as_object();
  }
  return false;
}

bool loose_equals(Vm& vm, const Value& a, const Value& b) {
  // Two references to clips are equal when they stand for the same clip now.
  if (vm.as_clip(a) && vm.as_clip(b)) {
    ClipObject* x = vm.live_clip(a);
    if (x && x == vm.live_clip(b)) return true;
  }
  // Before SWF 6 two objects compare by their values (two boxes of 1 are equal).
  if (a.is_object() && b.is_object() && vm.version() < 6 && a.as_object() != b.as_object()) {
    Value pb = vm.to_primitive(b);
    Value pa = vm.to_primitive(a);
    if (pa.is_object() || pb.is_object()) return strict_equals(pa, pb);
    return loose_equals(vm, pa, pb);
  }
  if (a.type() == b.type()) return strict_equals(a, b);
  if (a.is_nullish() && b.is_nullish()) return true;
  // An object equals null when its valueOf gives nothing (_global, which has none).
  if (a.is_object() && b.is_nullish()) return vm.to_primitive(a).is_nullish();
  if (b.is_object() && a.is_nullish()) return vm.to_primitive(b).is_nullish();
  if (a.is_nullish() || b.is_nullish()) return false;
  if (a.is_number() && b.is_string()) return a.as_number() == vm.to_number(b);
  if (a.is_string() && b.is_number()) return vm.to_number(a) == b.as_number();
  if (a.is_object() && b.is_object()) return false;
  if (a.is_boolean()) return loose_equals(vm, Value(a.as_boolean() ? 1 : 0), b);
  if (b.is_boolean()) return loose_equals(vm, a, Value(b.as_boolean() ? 1 : 0));
  if (a.is_object() && !b.is_object()) {
    Value pa = vm.to_primitive(a);
    if (pa.is_object()) return false;
    return loose_equals(vm, pa, b);
  }
  if (b.is_object() && !a.is_object()) {
    Value pb = vm.to_primitive(b);
    return pb.is_object() ? false : loose_equals(vm, a, pb);
  }
  return false;
}

std::optional<bool> less_than(Vm& vm, const Value& a, const Value& b) {
  // An object whose valueOf gives an object (not a clip: that counts as NaN) is less than
  // nothing and nothing is less than it; the other side is then not converted at all.
  auto plain_object = [&](const Value& v) { return v.is_object() && !vm.as_clip(v); };
  Value pa = vm.to_primitive(a, Vm::Hint::Number);
  if (plain_object(pa)) return false;
  Value pb = vm.to_primitive(b, Vm::Hint::Number);
  if (plain_object(pb)) return false;
  if (pa.is_string() && pb.is_string()) return string_less(pa.as_string(), pb.as_string());
  double x = vm.primitive_to_number(pa), y = vm.primitive_to_number(pb);
  if (std::isnan(x) || std::isnan(y)) return std::nullopt;
  return x < y;
}

}  // namespace vantorel::player::avm1
