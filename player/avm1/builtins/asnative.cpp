// ASnative(family, index): the built-in functions by Flash's own numbers, for the families
// the engine has (100: escape, unescape, parseInt and parseFloat; 101: Object.prototype's
// methods; 102: case changes of ASCII letters, 251: some of String's methods; 103: Date's, with the constructor at 256 and UTC
// at 257; 200: Math; 666: Stage's properties, each read and written by a pair; of 901, 0:
// MovieClip's createEmptyMovieClip). An index that names no function still gives one:
// Math's converts two arguments and answers NaN, any other does nothing. ASSetNative and
// ASSetNativeAccessor put a run of them on an object by a list of names; ASconstructor gives
// one that builds objects.
#include <cmath>
#include <iterator>
#include <utility>

#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

constexpr const char* kObjectMethods[] = {"watch",    "unwatch",        "addProperty",   "valueOf",
                                          "toString", "hasOwnProperty", "isPrototypeOf", "isPropertyEnumerable"};
constexpr const char* kMathFunctions[] = {"abs", "min",   "max",    "sin",   "cos",  "atan2",
                                          "tan", "exp",   "log",    "sqrt",  "round", "random",
                                          "floor", "ceil", "atan", "asin", "acos", "pow"};
constexpr const char* kGlobalFunctions[] = {"escape", "unescape", "parseInt", "parseFloat"};
constexpr const char* kStringCase[] = {"toUpperCase", "toLowerCase"};

// 102's case changes: of the letters A to Z alone, as SWF 5 strings of bytes had them.
template <bool Upper>
Value ascii_case(Vm& vm, const CallInfo& call) {
  Object* o = call.this_value.as_object();
  std::string s = o && o->kind() == Object::Kind::String ? o->primitive.as_string() : vm.to_string(call.this_value);
  for (char& c : s) {
    if (Upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!Upper && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return Value(s);
}
// MovieClip.prototype's createEmptyMovieClip, of family 901 at 0 (SWF 5 movies reach it so).
constexpr const char* kClipCreate[] = {"createEmptyMovieClip"};
// Date.prototype's, from 0; its UTC forms from 128.
constexpr const char* kDateMethods[] = {
    "getFullYear", "getYear",    "getMonth",        "getDate",     "getDay",   "getHours",
    "getMinutes",  "getSeconds", "getMilliseconds", "setFullYear", "setMonth", "setDate",
    "setHours",    "setMinutes", "setSeconds",      "setMilliseconds",         "getTime",
    "setTime",     "getTimezoneOffset",             "toString",    "setYear"};
constexpr const char* kDateUtcMethods[] = {
    "getUTCFullYear", "getUTCYear",    "getUTCMonth",   "getUTCDate",         "getUTCDay",
    "getUTCHours",    "getUTCMinutes", "getUTCSeconds", "getUTCMilliseconds", "setUTCFullYear",
    "setUTCMonth",    "setUTCDate",    "setUTCHours",   "setUTCMinutes",      "setUTCSeconds",
    "setUTCMilliseconds"};

Value math_unknown(Vm& vm, const CallInfo& call) {
  for (size_t i = 0; i < 2 && i < call.args.size(); ++i) vm.to_number(call.args[i]);
  return Value(std::nan(""));
}

Value nothing(Vm&, const CallInfo&) { return Value(); }

// ASnative(2, 0): whether the script function running was called by new.
Value as_new(Vm& vm, const CallInfo&) {
  return Value::boolean(!vm.constructing.empty() && vm.constructing.back());
}

// Stage's properties, by the number of the function that reads each (the next one writes it).
constexpr const char* kStageProperties[] = {"scaleMode", "align", "width", "height"};

template <size_t I>
Value stage_get(Vm& vm, const CallInfo&) {
  return vm.get(vm.lookup(vm.global, "Stage", false).as_object(), kStageProperties[I]);
}

template <size_t I>
Value stage_set(Vm& vm, const CallInfo& call) {
  vm.set(vm.lookup(vm.global, "Stage", false).as_object(), kStageProperties[I], call.arg(0));
  return Value();
}

std::string slot(int32_t family, int32_t index) { return std::to_string(family) + ":" + std::to_string(index); }

// The table the three functions share: the built-ins as they were made, so a script that
// replaces Date.prototype.getTime does not change what ASnative(103, 16) is.
Object* table_of(const CallInfo& call) { return call.callee ? call.callee->primitive.as_object() : nullptr; }

Value native(Vm& vm, Object* table, int32_t family, int32_t index) {
  if (!table || family < 0 || index < 0) return Value();
  if (const Property* p = table->own(slot(family, index))) return p->value;
  FunctionObject* f = vm.new_native(family == 200 ? math_unknown : nothing);
  vm.define(table, slot(family, index), Value(f), 0);
  return Value(f);
}

Value as_native(Vm& vm, const CallInfo& call) {
  if (call.args.size() < 2) return Value();
  return native(vm, table_of(call), int_arg(vm, call, 0, -1), int_arg(vm, call, 1, -1));
}

Value as_constructor(Vm& vm, const CallInfo& call) {
  Value f = as_native(vm, call);
  if (Object* fn = f.as_object(); fn && !fn->own("prototype"))
    link_constructor(vm, static_cast<FunctionObject*>(fn), vm.new_object());
  return f;
}

// The names of a comma-separated list, each with the version it is kept for: a leading 6, 7,
// 8, 9 or 10 is that version and is dropped, a leading 1 alone is dropped; an empty name
// still counts an index.
struct NativeName {
  std::string name;
  uint16_t flags = 0;
};

std::vector<NativeName> native_names(const std::string& list) {
  std::vector<NativeName> out;
  size_t from = 0;
  while (from <= list.size()) {
    size_t comma = list.find(',', from);
    std::string n = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    NativeName nn;
    if (n.size() >= 2 && n[0] == '1' && n[1] == '0') {
      nn.flags = kOnlyFrom10;
      n.erase(0, 2);
    } else if (!n.empty() && n[0] >= '6' && n[0] <= '9') {
      constexpr uint16_t kFlags[] = {kOnlyFrom6, kOnlyFrom7, kOnlyFrom8, kOnlyFrom9};
      nn.flags = kFlags[n[0] - '6'];
      n.erase(0, 1);
    } else if (!n.empty() && n[0] == '1') {
      n.erase(0, 1);
    }
    nn.name = std::move(n);
    out.push_back(std::move(nn));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return out;
}

// ASSetNative(object, family, names, first index): each name gets the next native function.
// A property already there keeps its flags and takes the function.
Value as_set_native(Vm& vm, const CallInfo& call) {
  Object* o = call.arg(0).as_object();
  if (!o || call.args.size() < 3) return Value();
  int32_t family = int_arg(vm, call, 1, -1);
  int32_t index = int_arg(vm, call, 3, 0);
  for (const NativeName& n : native_names(vm.to_string(call.arg(2)))) {
    int32_t at = index++;
    if (n.name.empty()) continue;
    o->put(vm.key(n.name), n.name, native(vm, table_of(call), family, at), n.flags);
  }
  return Value();
}

// ASSetNativeAccessor(object, family, names, first index): each name is a property read by
// one native function and written by the next, with the flags its name gives.
Value as_set_native_accessor(Vm& vm, const CallInfo& call) {
  Object* o = call.arg(0).as_object();
  if (!o || call.args.size() < 3) return Value();
  int32_t family = int_arg(vm, call, 1, -1);
  int32_t index = int_arg(vm, call, 3, 0);
  for (const NativeName& n : native_names(vm.to_string(call.arg(2)))) {
    int32_t at = index;
    index += 2;
    if (n.name.empty()) continue;
    Property& p = o->put(vm.key(n.name), n.name, Value(), n.flags);
    p.flags = n.flags;
    p.getter = native(vm, table_of(call), family, at).as_object();
    p.setter = native(vm, table_of(call), family, at + 1).as_object();
  }
  return Value();
}

template <size_t N>
void fill(Vm& vm, Object* table, Object* from, int32_t family, int32_t first, const char* const (&names)[N]) {
  if (!from) return;
  for (size_t i = 0; i < N; ++i) {
    if (const Property* p = from->own(vm.key(names[i])); p && p->value.is_object())
      vm.define(table, slot(family, first + static_cast<int32_t>(i)), p->value, 0);
  }
}

Object* proto_of(Vm& vm, const char* ctor) {
  Object* c = vm.lookup(vm.global, ctor, false).as_object();
  return c ? vm.lookup(c, "prototype", false).as_object() : nullptr;
}

}  // namespace

void install_asnative(Vm& vm) {
  Object* table = vm.new_object(nullptr);
  struct Named {
    const char* name;
    NativeFunction f;
  };
  for (Named n : {Named{"ASnative", as_native}, Named{"ASconstructor", as_constructor},
                  Named{"ASSetNative", as_set_native},
                  Named{"ASSetNativeAccessor", as_set_native_accessor}}) {
    vm.define_method(vm.global, n.name, n.f)->primitive = Value(table);
  }
}

void install_native_ids(Vm& vm) {
  Object* as_native_fn = vm.lookup(vm.global, "ASnative", false).as_object();
  Object* table = as_native_fn ? as_native_fn->primitive.as_object() : nullptr;
  if (!table) return;
  vm.define(table, slot(2, 0), Value(vm.new_native(as_new)), 0);
  fill(vm, table, vm.object_proto, 101, 0, kObjectMethods);
  fill(vm, table, vm.lookup(vm.global, "Math", false).as_object(), 200, 0, kMathFunctions);
  Object* date = proto_of(vm, "Date");
  fill(vm, table, date, 103, 0, kDateMethods);
  fill(vm, table, date, 103, 128, kDateUtcMethods);
  fill(vm, table, vm.clip_proto, 901, 0, kClipCreate);
  fill(vm, table, vm.global, 100, 0, kGlobalFunctions);
  vm.define(table, slot(102, 0), Value(vm.new_native(ascii_case<true>)), 0);
  vm.define(table, slot(102, 1), Value(vm.new_native(ascii_case<false>)), 0);
  fill(vm, table, vm.string_proto, 251, 3, kStringCase);
  if (Object* ctor = vm.lookup(vm.global, "Date", false).as_object()) {
    vm.define(table, slot(103, 256), Value(ctor), 0);
    if (Value utc = vm.lookup(ctor, "UTC", false); utc.is_object()) vm.define(table, slot(103, 257), utc, 0);
  }
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((vm.define(table, slot(666, 1 + 2 * I), Value(vm.new_native(stage_get<I>)), 0),
      vm.define(table, slot(666, 2 + 2 * I), Value(vm.new_native(stage_set<I>)), 0)),
     ...);
  }(std::make_index_sequence<std::size(kStageProperties)>{});
}

}  // namespace vantorel::player::avm1::builtins
