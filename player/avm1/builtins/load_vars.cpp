// LoadVars: variables as name=value pairs, decoded from a file beside the movie (onData,
// then onLoad, on a later frame) and written back by toString. Nothing is ever sent.
#include <optional>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/loading.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value load_vars_ctor(Vm&, const CallInfo&) { return Value(); }

// decode() with nothing to decode answers false.
Value decode(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (call.args.empty()) return Value::boolean(false);
  if (self) decode_variables(vm, self, vm.to_string(call.args[0]));
  return Value();
}

Value on_data(Vm& vm, const CallInfo& call) { return default_on_data(vm, call, "decode"); }

// The enumerable variables, newest first as for-in gives them, each name=value encoded by
// whatever _global.escape is now (a movie may replace it; without a function there, the
// built-in encoding).
Value to_string(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self) return Value("");
  const Value escape = vm.get(vm.global, "escape");
  const bool scripted = escape.as_object() && escape.as_object()->kind() == Object::Kind::Function;
  auto encode = [&](const std::string& text) {
    if (!scripted) return url_encode(text);
    const Value arg(text);
    return vm.to_string(vm.call(escape, Value(vm.global), std::span<const Value>(&arg, 1)));
  };
  std::string out;
  for (const std::string& name : vm.enumerate(self)) {
    if (!out.empty()) out += '&';
    out += encode(name);
    out += '=';
    out += encode(vm.to_string(vm.get(self, name)));
    vm.charge(out.size());
  }
  return Value(out);
}

}  // namespace

void install_load_vars(Vm& vm) {
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(load_vars_ctor);
  link_constructor(vm, ctor, proto);
  vm.define(vm.global, "LoadVars", Value(ctor));
  define_loader_methods(vm, proto);
  vm.define_method(proto, "decode", decode);
  vm.define_method(proto, "toString", to_string);
  vm.define_method(proto, "onData", on_data);
}

}  // namespace vantorel::player::avm1::builtins
