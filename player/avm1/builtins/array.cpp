// Array: a dense store of elements with push, pop, shift, unshift, join, slice, splice,
// concat, reverse, sort and sortOn.
#include <algorithm>
#include <cmath>
#include <optional>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/convert.h"
#include "player/avm1/limits.h"
#include "player/avm1/operators.h"
#include "player/base/ascii.h"

namespace vantorel::player::avm1::builtins {

namespace {

enum SortFlag : int32_t {
  kCaseInsensitive = 1,
  kDescending = 2,
  kUniqueSort = 4,
  kReturnIndexedArray = 8,
  kNumeric = 16,
};

ArrayObject* this_array(const CallInfo& call) {
  Object* o = call.this_value.as_object();
  return o && o->kind() == Object::Kind::Array ? static_cast<ArrayObject*>(o) : nullptr;
}

Value array_ctor(Vm& vm, const CallInfo& call) {
  ArrayObject* a = call.construct ? this_array(call) : nullptr;
  Object* subclass = call.construct && !a ? call.this_value.as_object() : nullptr;
  if (!a) a = vm.new_array();
  if (call.args.size() == 1 && call.args[0].is_number()) {
    double n = call.args[0].as_number();
    // new Array(n): a length of n, all holes.
    if (n >= 0 && n < limits::kMaxDenseArray && n == std::trunc(n)) {
      vm.charge(static_cast<size_t>(n) * sizeof(Value));
      a->resize(static_cast<size_t>(n));
    }
    return Value(a);
  }
  a->elements.assign(call.args.begin(), call.args.end());
  a->fill_holes();
  // super(...) from a script class that extends Array: its object is no array, and takes
  // the elements as properties, with their length, for Array's methods to work on.
  if (subclass) {
    for (size_t i = 0; i < a->elements.size(); ++i) vm.set(subclass, std::to_string(i), a->elements[i]);
    vm.define(subclass, "length", Value(static_cast<double>(a->elements.size())), kDontEnum);
  }
  return Value(a);
}

// An array of size elements grows by added: within the length cap and the frame's budget.
void check_growth(Vm& vm, size_t size, size_t added) {
  if (size + added > limits::kMaxDenseArray) throw ScriptAbort{"array too long"};
  vm.charge(added * sizeof(Value));
}

Value push_method(Vm& vm, const CallInfo& call) {
  ArrayObject* a = this_array(call);
  if (!a) return Value();
  check_growth(vm, a->elements.size(), call.args.size());
  a->elements.insert(a->elements.end(), call.args.begin(), call.args.end());
  a->stamp_new();
  return Value(static_cast<double>(a->elements.size()));
}

Value pop_method(Vm&, const CallInfo& call) {
  ArrayObject* a = this_array(call);
  if (!a || a->elements.empty()) return Value();
  Value v = std::move(a->elements.back());
  a->resize(a->elements.size() - 1);
  return v;
}

Value shift_method(Vm&, const CallInfo& call) {
  ArrayObject* a = this_array(call);
  if (!a || a->elements.empty()) return Value();
  Value v = std::move(a->elements.front());
  a->elements.erase(a->elements.begin());
  // Moving each element down makes one at every index.
  a->fill_holes();
  a->restamp(a->elements.size());
  return v;
}

Value unshift_method(Vm& vm, const CallInfo& call) {
  ArrayObject* a = this_array(call);
  if (!a) return Value();
  check_growth(vm, a->elements.size(), call.args.size());
  a->elements.insert(a->elements.begin(), call.args.begin(), call.args.end());
  a->fill_holes();
  a->restamp(call.args.size());
  return Value(static_cast<double>(a->elements.size()));
}

std::string join(Vm& vm, ArrayObject* a, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < a->elements.size(); ++i) {
    // A hole reads through to the prototypes.
    std::string part = vm.to_string(a->has_element(i) ? a->elements[i] : vm.get(a, std::to_string(i)));
    if (out.size() + sep.size() + part.size() > limits::kMaxString) throw ScriptAbort{"string too long"};
    vm.charge(sep.size() + part.size());
    if (i) out += sep;
    out += part;
  }
  return out;
}

// join on an object that is no array (one that inherits Array.prototype): its length, and
// for each index the object's own plain value, undefined where there is none.
std::string join_object(Vm& vm, Object* o, const std::string& sep) {
  double length = vm.to_number(vm.get(o, "length"));
  size_t n = length > 0 ? static_cast<size_t>(std::min<double>(length, limits::kMaxDenseArray)) : 0;
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    vm.tick();
    const Property* p = o->own(std::to_string(i));
    std::string part = vm.to_string(p && !p->getter && !p->setter ? p->value : Value());
    if (out.size() + sep.size() + part.size() > limits::kMaxString) throw ScriptAbort{"string too long"};
    vm.charge(sep.size() + part.size());
    if (i) out += sep;
    out += part;
  }
  return out;
}

Value join_method(Vm& vm, const CallInfo& call) {
  std::string sep = call.arg(0).is_undefined() ? "," : vm.to_string(call.args[0]);
  if (ArrayObject* a = this_array(call)) return Value(join(vm, a, sep));
  Object* o = call.this_value.as_object();
  return o ? Value(join_object(vm, o, sep)) : Value();
}

Value to_string_method(Vm& vm, const CallInfo& call) {
  if (ArrayObject* a = this_array(call)) return Value(join(vm, a, ","));
  Object* o = call.this_value.as_object();
  return o ? Value(join_object(vm, o, ",")) : Value("[object Object]");
}

// A start or end index: negative counts from the end, then clamped to [0, size].
size_t relative_index(Vm& vm, const Value& v, size_t size, size_t fallback) {
  if (v.is_undefined()) return fallback;
  double n = vm.to_number(v);
  if (std::isnan(n)) return 0;
  n = std::trunc(n);
  if (n < 0) n = std::max(0.0, static_cast<double>(size) + n);
  return static_cast<size_t>(std::min(n, static_cast<double>(size)));
}

Value slice_method(Vm& vm, const CallInfo& call) {
  ArrayObject* a = this_array(call);
  if (!a) return Value();
  size_t n = a->elements.size();
  size_t from = relative_index(vm, call.arg(0), n, 0);
  size_t to = relative_index(vm, call.arg(1), n, n);
  std::vector<Value> out;
  if (from < to) out.assign(a->elements.begin() + from, a->elements.begin() + to);
  return Value(vm.new_array(std::move(out)));
}

Value splice_method(Vm& vm, const CallInfo& call) {
  ArrayObject* a = this_array(call);
  if (!a || call.args.empty()) return Value();
  size_t n = a->elements.size();
  size_t from = relative_index(vm, call.args[0], n, 0);
  size_t count = n - from;
  if (call.args.size() > 1) {
    double c = vm.to_number(call.args[1]);
    count = std::isnan(c) || c < 0 ? 0 : static_cast<size_t>(std::min<double>(c, n - from));
  }
  std::vector<Value> removed(a->elements.begin() + from, a->elements.begin() + from + count);
  a->elements.erase(a->elements.begin() + from, a->elements.begin() + from + count);
  if (call.args.size() > 2) {
    check_growth(vm, a->elements.size(), call.args.size() - 2);
    a->elements.insert(a->elements.begin() + from, call.args.begin() + 2, call.args.end());
  }
  a->fill_holes();
  return Value(vm.new_array(std::move(removed)));
}

Value concat_method(Vm& vm, const CallInfo& call) {
  ArrayObject* a = this_array(call);
  std::vector<Value> out;
  if (a) out = a->elements;
  for (const Value& v : call.args) {
    vm.tick();
    Object* o = v.as_object();
    if (o && o->kind() == Object::Kind::Array) {
      auto& e = static_cast<ArrayObject*>(o)->elements;
      check_growth(vm, out.size(), e.size());
      out.insert(out.end(), e.begin(), e.end());
    } else {
      out.push_back(v);
    }
  }
  return Value(vm.new_array(std::move(out)));
}

Value reverse_method(Vm&, const CallInfo& call) {
  ArrayObject* a = this_array(call);
  if (!a) return Value();
  std::reverse(a->elements.begin(), a->elements.end());
  a->fill_holes();
  return call.this_value;
}

// Flash's own quicksort, whose order of comparisons a movie sees (a comparison function
// that traces, or answers at random to shuffle): the first element of each range is the
// pivot, always the comparison's first argument; the left scan passes what orders before
// it, the right scan what does not; a swap is checked again from both sides. Whatever a
// comparison answers, every index stays within its range. cmp(x, y) is negative, zero or
// positive for two indexes into the values.
template <typename Compare>
void flash_sort(std::vector<size_t>& v, Compare cmp) {
  std::vector<std::pair<size_t, size_t>> ranges;  // still to sort, the next on top
  if (v.size() > 1) ranges.emplace_back(0, v.size() - 1);
  while (!ranges.empty()) {
    auto [lo, hi] = ranges.back();
    ranges.pop_back();
    size_t pivot = v[lo];
    size_t i = lo + 1, j = hi;
    for (;;) {
      while (i <= hi && cmp(pivot, v[i]) > 0) ++i;
      if (i > hi) {
        j = hi;
        break;
      }
      if (i >= j) j = i - 1;
      while (j > lo && cmp(pivot, v[j]) <= 0) --j;
      if (i >= j) break;
      std::swap(v[i], v[j]);
    }
    std::swap(v[lo], v[j]);
    // The part before the pivot first; a part of one element is sorted.
    if (j + 1 < hi) ranges.emplace_back(j + 1, hi);
    if (j > lo + 1) ranges.emplace_back(lo, j - 1);
  }
}

// How two values order under one set of sort flags, without a comparison function: as
// strings (case folded with CASEINSENSITIVE), or with NUMERIC as numbers when both are.
struct SortKey {
  int32_t flags = 0;
  std::vector<std::string> text;  // each value's string
  std::vector<std::optional<double>> number;  // with NUMERIC, each value that is a number
};

SortKey sort_key(Vm& vm, const std::vector<Value>& values, int32_t flags) {
  SortKey k{flags, {}, {}};
  for (const Value& v : values) {
    vm.tick();
    k.text.push_back(flags & kCaseInsensitive ? ascii_lower(vm.to_string(v)) : vm.to_string(v));
    if (flags & kNumeric) k.number.push_back(v.is_number() ? std::optional<double>(v.as_number()) : std::nullopt);
  }
  return k;
}

int compare_keys(const SortKey& k, size_t x, size_t y) {
  int r;
  if ((k.flags & kNumeric) && k.number[x] && k.number[y]) {
    double p = *k.number[x], q = *k.number[y];
    r = p < q ? -1 : p > q ? 1 : 0;
  } else {
    r = k.text[x] < k.text[y] ? -1 : k.text[x] > k.text[y] ? 1 : 0;
  }
  return k.flags & kDescending ? -r : r;
}

// Sorts a's values by cmp (negative, zero or positive for a pair of indexes) and gives what
// the flags ask for: 0 when UNIQUESORT finds two equal, the sorted indexes with
// RETURNINDEXEDARRAY, else the array itself, sorted in place.
template <typename Compare>
Value sort_by(Vm& vm, const CallInfo& call, ArrayObject* a, const std::vector<Value>& values, int32_t flags,
              Compare cmp) {
  std::vector<size_t> order(values.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  bool equal_seen = false;
  flash_sort(order, [&](size_t x, size_t y) {
    vm.tick();
    int r = cmp(x, y);
    if (r == 0 && x != y) equal_seen = true;
    return r;
  });
  if ((flags & kUniqueSort) && equal_seen) return Value(0);
  if (flags & kReturnIndexedArray) {
    std::vector<Value> indexes;
    for (size_t i : order) indexes.push_back(Value(static_cast<double>(i)));
    return Value(vm.new_array(std::move(indexes)));
  }
  std::vector<Value> sorted;
  sorted.reserve(order.size());
  for (size_t i : order) sorted.push_back(values[i]);
  a->elements = std::move(sorted);
  a->fill_holes();
  return call.this_value;
}

Value sort_method(Vm& vm, const CallInfo& call) {
  ArrayObject* a = this_array(call);
  if (!a) return Value();
  Value compare;
  int32_t flags = 0;
  size_t flag_arg = 0;
  // Any object first is the comparison: one that is no function answers nothing, which
  // leaves the order as it is.
  if (call.arg(0).is_object()) {
    compare = call.args[0];
    flag_arg = 1;
  }
  if (call.args.size() > flag_arg) flags = int_arg(vm, call, flag_arg, 0);
  const std::vector<Value> values = a->elements;
  if (compare.is_undefined()) {
    SortKey key = sort_key(vm, values, flags);
    return sort_by(vm, call, a, values, flags, [&](size_t x, size_t y) { return compare_keys(key, x, y); });
  }
  return sort_by(vm, call, a, values, flags, [&](size_t x, size_t y) {
    Value args[2] = {values[x], values[y]};
    if (compare.as_object()->kind() != Object::Kind::Function) return 0;
    double n = vm.to_number(vm.call(compare, Value(), args));
    int r = n < 0 ? -1 : n > 0 ? 1 : 0;
    return flags & kDescending ? -r : r;
  });
}

// sortOn(name or [names], flags or [flags for each name]): orders the elements by the
// property of each named, the later names breaking ties of the earlier. UNIQUESORT and
// RETURNINDEXEDARRAY are taken from the first name's flags.
Value sort_on_method(Vm& vm, const CallInfo& call) {
  ArrayObject* a = this_array(call);
  if (!a || call.args.empty()) return Value();
  std::vector<std::string> names;
  if (Object* list = call.args[0].as_object(); list && list->kind() == Object::Kind::Array) {
    for (const Value& v : static_cast<ArrayObject*>(list)->elements) names.push_back(vm.to_string(v));
  } else {
    names.push_back(vm.to_string(call.args[0]));
  }
  std::vector<int32_t> flags(names.size(), 0);
  if (Object* list = call.arg(1).as_object(); list && list->kind() == Object::Kind::Array) {
    // A list of flags counts only when it has one for each name.
    auto& given = static_cast<ArrayObject*>(list)->elements;
    if (given.size() == names.size()) {
      for (size_t i = 0; i < names.size(); ++i) flags[i] = to_int32(vm.to_number(given[i]));
    }
  } else if (call.args.size() > 1) {
    std::fill(flags.begin(), flags.end(), int_arg(vm, call, 1, 0));
  }
  const std::vector<Value> values = a->elements;
  std::vector<SortKey> keys;
  for (size_t n = 0; n < names.size(); ++n) {
    std::vector<Value> fields;
    fields.reserve(values.size());
    for (const Value& v : values) {
      vm.tick();
      fields.push_back(v.is_nullish() ? Value() : vm.get_member(v, names[n]));
    }
    keys.push_back(sort_key(vm, fields, flags[n]));
  }
  return sort_by(vm, call, a, values, flags.empty() ? 0 : flags[0], [&](size_t x, size_t y) {
    for (const SortKey& k : keys) {
      if (int r = compare_keys(k, x, y)) return r;
    }
    return 0;
  });
}

// The methods called on an object that is no array (Array.prototype.pop.call(o)): its
// length and indexed properties are read into an array, the method runs on that, and what
// it changed is written back.
template <NativeFunction method, bool changes>
Value on_array_like(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (!o || o->kind() == Object::Kind::Array) return method(vm, call);
  double length = vm.to_number(vm.get(o, "length"));
  size_t n = length > 0 ? static_cast<size_t>(std::min<double>(length, limits::kMaxDenseArray)) : 0;
  vm.charge(n * sizeof(Value));
  std::vector<Value> values;
  values.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    vm.tick();
    values.push_back(vm.get(o, std::to_string(i)));
  }
  ArrayObject* copy = vm.new_array(std::move(values));
  Value result = method(vm, CallInfo{Value(copy), call.args, call.callee, false});
  if (!changes) return result;
  if (result.as_object() == copy) result = Value(o);
  for (size_t i = 0; i < copy->elements.size(); ++i) vm.set(o, std::to_string(i), copy->elements[i]);
  for (size_t i = copy->elements.size(); i < n; ++i) vm.remove(o, std::to_string(i));
  vm.set(o, "length", Value(static_cast<double>(copy->elements.size())));
  return result;
}

// slice on an object that is no array reads only the indices it takes, however long the
// object says it is.
Value slice_like(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  if (!o || o->kind() == Object::Kind::Array) return slice_method(vm, call);
  double length = std::trunc(vm.to_number(vm.get(o, "length")));
  if (!(length > 0)) length = 0;
  auto at = [&](const Value& v, double fallback) {
    if (v.is_undefined()) return fallback;
    double n = vm.to_number(v);
    if (std::isnan(n)) return 0.0;
    n = std::trunc(n);
    return n < 0 ? std::max(0.0, length + n) : std::min(n, length);
  };
  double from = at(call.arg(0), 0), to = at(call.arg(1), length);
  std::vector<Value> out;
  if (from < to) {
    size_t n = static_cast<size_t>(std::min(to - from, static_cast<double>(limits::kMaxDenseArray)));
    vm.charge(n * sizeof(Value));
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
      vm.tick();
      out.push_back(vm.get(o, number_to_string(from + static_cast<double>(i))));
    }
  }
  return Value(vm.new_array(std::move(out)));
}

}  // namespace

void install_array(Vm& vm) {
  vm.array_proto = vm.new_array();
  vm.array_proto->set_proto(vm.object_proto);
  FunctionObject* ctor = vm.new_native(array_ctor);
  vm.array_ctor = ctor;
  link_constructor(vm, ctor, vm.array_proto);
  vm.define(vm.global, "Array", Value(ctor));
  Object* p = vm.array_proto;
  vm.define_method(p, "push", on_array_like<push_method, true>);
  vm.define_method(p, "pop", on_array_like<pop_method, true>);
  vm.define_method(p, "shift", on_array_like<shift_method, true>);
  vm.define_method(p, "unshift", on_array_like<unshift_method, true>);
  vm.define_method(p, "join", join_method);
  vm.define_method(p, "toString", to_string_method);
  vm.define_method(p, "slice", slice_like);
  vm.define_method(p, "splice", on_array_like<splice_method, true>);
  vm.define_method(p, "concat", on_array_like<concat_method, false>);
  vm.define_method(p, "reverse", on_array_like<reverse_method, true>);
  vm.define_method(p, "sort", on_array_like<sort_method, true>);
  vm.define_method(p, "sortOn", on_array_like<sort_on_method, true>);
  vm.define(ctor, "CASEINSENSITIVE", Value(kCaseInsensitive));
  vm.define(ctor, "DESCENDING", Value(kDescending));
  vm.define(ctor, "UNIQUESORT", Value(kUniqueSort));
  vm.define(ctor, "RETURNINDEXEDARRAY", Value(kReturnIndexedArray));
  vm.define(ctor, "NUMERIC", Value(kNumeric));
}

}  // namespace vantorel::player::avm1::builtins
