// The global functions: number parsing and tests, getTimer, escape and unescape,
// ASSetPropFlags, and the global constants.
#include <cmath>
#include <cstdint>
#include <limits>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/convert.h"
#include "player/avm1/strings.h"

namespace vantorel::player::avm1::builtins {

namespace {

// The text a parse reads: a String object's own string, whatever its toString says.
std::string text_of(Vm& vm, const Value& v) {
  Object* o = v.as_object();
  if (o && o->kind() == Object::Kind::String && o->primitive.is_string()) return o->primitive.as_string();
  return vm.to_string(v);
}

Value parse_int_fn(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value();
  std::optional<int> radix;
  if (call.args.size() > 1) radix = to_int32(vm.to_number(call.args[1]));
  return Value(parse_int(text_of(vm, call.arg(0)), radix));
}

Value parse_float_fn(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value();
  return Value(parse_float(text_of(vm, call.args[0])));
}

Value is_nan_fn(Vm& vm, const CallInfo& call) { return Value::boolean(std::isnan(vm.to_number(call.arg(0)))); }

Value is_finite_fn(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value::boolean(false);
  return Value::boolean(std::isfinite(vm.to_number(call.args[0])));
}

Value get_timer_fn(Vm& vm, const CallInfo&) { return Value(static_cast<double>(vm.milliseconds())); }

// The stage is drawn once a frame whatever a handler asks.
Value update_after_event_fn(Vm&, const CallInfo&) { return Value(); }

bool unreserved(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

Value escape_fn(Vm& vm, const CallInfo& call) {
  std::string s = vm.to_string(call.arg(0));
  std::string out;
  for (unsigned char c : s) {
    if (unreserved(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back("0123456789ABCDEF"[c >> 4]);
      out.push_back("0123456789ABCDEF"[c & 15]);
    }
  }
  return Value(out);
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "+" is a space and "%XX" a byte; a "%" without two hex digits after it is dropped with
// what it read up to the first that is not one ("%zz" leaves "z").
Value unescape_fn(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value();
  std::string s = vm.to_string(call.args[0]);
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+') {
      out.push_back(' ');
    } else if (s[i] != '%') {
      out.push_back(s[i]);
    } else if (i + 1 >= s.size() || hex(s[i + 1]) < 0) {
      ++i;
    } else if (i + 2 >= s.size() || hex(s[i + 2]) < 0) {
      i += 2;
    } else {
      out.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
      i += 2;
    }
  }
  return Value(out);
}

constexpr int32_t kVersionBits = 0x80 | 0x400 | 0x1000 | 0x2000;

// ASSetPropFlags(object, names, set, clear): names is null (every own property), an array of
// names or a comma-separated list.
Value as_set_prop_flags(Vm& vm, const CallInfo& call) {
  Object* o = call.arg(0).as_object();
  if (!o) return Value();
  int32_t set = int_arg(vm, call, 2, 0);
  int32_t clear = int_arg(vm, call, 3, 0);
  auto apply = [&](Property& p) { p.flags = static_cast<uint16_t>((p.flags & ~clear) | set); };
  const Value& names = call.arg(1);
  if (names.is_null()) {
    for (Property& p : o->properties()) apply(p);
    return Value();
  }
  std::vector<std::string> list;
  if (Object* a = names.as_object(); a && a->kind() == Object::Kind::Array) {
    for (const Value& v : static_cast<ArrayObject*>(a)->elements) list.push_back(vm.to_string(v));
  } else {
    std::string s = vm.to_string(names);
    size_t from = 0;
    while (true) {
      size_t comma = s.find(',', from);
      list.push_back(s.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
  }
  // Clearing a version bit (SWF 6, 7, 8, 9 and later) shows what a movie of an older version
  // was not given, as Flash keeps such built-ins hidden under those bits.
  Object* hidden = clear & kVersionBits ? call.callee->primitive.as_object() : nullptr;
  for (const std::string& n : list) {
    Property* p = o->own(vm.key(n));
    if (!p && hidden) {
      std::string slot = std::to_string(reinterpret_cast<uintptr_t>(o)) + ":" + vm.key(n);
      if (Property* h = hidden->own(slot)) {
        vm.define(o, n, h->value, 0);
        hidden->remove(slot);
        p = o->own(vm.key(n));
      }
    }
    if (p) apply(*p);
  }
  return Value();
}

}  // namespace

void install_globals(Vm& vm) {
  Object* g = vm.global;
  vm.define_method(g, "parseInt", parse_int_fn);
  vm.define_method(g, "parseFloat", parse_float_fn);
  vm.define_method(g, "isNaN", is_nan_fn);
  vm.define_method(g, "isFinite", is_finite_fn);
  vm.define_method(g, "getTimer", get_timer_fn);
  vm.define_method(g, "updateAfterEvent", update_after_event_fn);
  vm.define_method(g, "escape", escape_fn);
  vm.define_method(g, "unescape", unescape_fn);
  vm.define_method(g, "ASSetPropFlags", as_set_prop_flags);
  vm.define(g, "NaN", Value(std::numeric_limits<double>::quiet_NaN()));
  vm.define(g, "Infinity", Value(std::numeric_limits<double>::infinity()));
}

}  // namespace vantorel::player::avm1::builtins
