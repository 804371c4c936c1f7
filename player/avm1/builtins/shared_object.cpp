// SharedObject: local shared objects live for the session only. getLocal gives the same
// object for the same name and path, its data kept in memory; flush writes nothing to disk
// and says it did, so a movie carries on as if saved. Remote objects reach no server.
#include "player/avm1/builtins/class_kit.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Local names keep to what Flash accepts: no spaces and none of ~%&\;:"',<>?#.
bool valid_name(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (std::string_view(" ~%&\\;:\"',<>?#").find(c) != std::string_view::npos) return false;
  return true;
}

Value get_local(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value::null();
  std::string name = vm.to_string(call.args[0]);
  if (!valid_name(name)) return Value::null();
  std::string path = call.args.size() > 1 && !call.args[1].is_nullish() ? vm.to_string(call.args[1]) : "";
  // The objects of the session hang off getLocal itself, keyed by path and name.
  Object* store = call.callee->primitive.as_object();
  if (!store) {
    store = vm.new_object(nullptr);
    call.callee->primitive = Value(store);
  }
  std::string key = path + "\n" + name;
  if (Object* known = vm.get(store, key).as_object()) return Value(known);
  Object* proto = vm.get(call.this_value.as_object(), "prototype").as_object();
  Object* so = vm.new_object(proto ? proto : vm.object_proto);
  vm.define(so, "data", Value(vm.new_object()), kDontDelete);
  vm.set(store, key, Value(so));
  return Value(so);
}

Value get_remote(Vm& vm, const CallInfo& call) {
  vm.note("SharedObject.getRemote(\"" + vm.to_string(call.arg(0)) + "\"): the network is not reached");
  return Value::null();
}

Value flush(Vm&, const CallInfo&) { return Value::boolean(true); }

Value clear(Vm& vm, const CallInfo& call) {
  if (Object* self = call.this_value.as_object()) vm.set(self, "data", Value(vm.new_object()));
  return Value();
}

// Roughly what the data would take on disk: its names and values as text.
Value get_size(Vm& vm, const CallInfo& call) {
  Object* data = vm.get_member(call.this_value, "data").as_object();
  if (!data) return Value(0);
  double size = 0;
  for (const std::string& n : vm.enumerate(data)) size += n.size() + vm.to_string(vm.get(data, n)).size();
  return Value(size);
}

}  // namespace

void install_shared_object(Vm& vm) {
  FunctionObject* ctor = nullptr;
  Object* proto = make_class(vm, vm.global, "SharedObject", plain_ctor, &ctor);
  vm.define_method(ctor, "getLocal", get_local);
  vm.define_method(ctor, "getRemote", get_remote);
  vm.define_method(ctor, "deleteAll", return_false);
  vm.define_method(ctor, "getDiskUsage", [](Vm&, const CallInfo&) { return Value(0); });
  vm.define_method(proto, "flush", flush);
  vm.define_method(proto, "clear", clear);
  vm.define_method(proto, "getSize", get_size);
  vm.define_method(proto, "connect", return_false);
  define_methods(vm, proto, {"close", "send", "setFps"}, return_undefined);
}

}  // namespace vantorel::player::avm1::builtins
