// LocalConnection and NetConnection: a movie reaches no network and no other movie, so
// neither opens anything. They keep the state scripts can see and answer as
// Flash does when nothing is on the other end; what they are asked to reach goes to the trace
// notes.
#include <algorithm>
#include <cctype>

#include "player/avm1/builtins/class_kit.h"

namespace vantorel::player::avm1::builtins {

namespace {

constexpr uint8_t kFixed = kDontEnum | kDontDelete;

bool same_folded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// ---- LocalConnection ----

Value lc_connect(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self || call.args.empty() || !call.args[0].is_string()) return Value::boolean(false);
  const std::string& name = call.args[0].as_string();
  if (name.empty() || name.find(':') != std::string::npos) return Value::boolean(false);
  if (self->primitive.is_string()) return Value::boolean(false);  // connected already
  self->primitive = Value(name);
  vm.note("LocalConnection.connect(\"" + name + "\"): no other movie can reach this one");
  return Value::boolean(true);
}

Value lc_close(Vm&, const CallInfo& call) {
  if (Object* self = call.this_value.as_object()) self->primitive = Value();
  return Value();
}

Value lc_domain(Vm&, const CallInfo&) { return Value("localhost"); }

// send() checks its arguments as Flash does and then delivers nothing: no movie listens.
Value lc_send(Vm& vm, const CallInfo& call) {
  if (call.args.size() < 2 || !call.args[0].is_string() || !call.args[1].is_string()) return Value::boolean(false);
  const std::string& method = call.args[1].as_string();
  if (method.empty()) return Value::boolean(false);
  for (const char* reserved : {"send", "connect", "close", "domain", "allowDomain", "allowInsecureDomain", "onStatus"})
    if (same_folded(method, reserved)) return Value::boolean(false);
  vm.note("LocalConnection.send(\"" + call.args[0].as_string() + "\", \"" + method + "\"): nothing delivered");
  return Value::boolean(true);
}

// ---- NetConnection ----

void net_status(Vm& vm, Object* self, const char* code) {
  Object* info = vm.new_object();
  vm.set(info, "code", Value(code));
  vm.set(info, "level", Value("status"));
  Value fn = vm.get(self, "onStatus");
  Value arg(info);
  if (fn.as_object()) vm.call(fn, Value(self), std::span<const Value>(&arg, 1));
}

// connect(null) connects to nothing, as Flash does for progressive video; a server address
// is never reached, and closing such a connection reports the call that was never made.
Value nc_connect(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self) return Value::boolean(false);
  bool was = vm.to_boolean(vm.get(self, "isConnected"));
  if (was) {
    vm.set(self, "isConnected", Value::boolean(false));
    net_status(vm, self, "NetConnection.Connect.Closed");
  }
  if (call.args.empty()) return Value::boolean(false);
  if (call.args[0].is_null()) {
    self->primitive = Value();
    vm.set(self, "uri", Value("null"));
    vm.set(self, "isConnected", Value::boolean(true));
    net_status(vm, self, "NetConnection.Connect.Success");
    return Value::boolean(true);
  }
  std::string uri = vm.to_string(call.args[0]);
  vm.set(self, "uri", Value(uri));
  self->primitive = Value(uri);
  vm.note("NetConnection.connect(\"" + uri + "\"): the network is not reached");
  return Value::boolean(false);
}

Value nc_close(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self) return Value();
  bool remote = self->primitive.is_string();
  if (vm.to_boolean(vm.get(self, "isConnected")) || remote) {
    vm.set(self, "isConnected", Value::boolean(false));
    net_status(vm, self, "NetConnection.Connect.Closed");
  }
  if (remote) {
    self->primitive = Value();
    Value fn = vm.get(self, "onStatus");
    if (fn.as_object()) vm.call(fn, Value(self), {});
  }
  return Value();
}

Value nc_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!call.construct || !self) return Value();
  vm.define(self, "isConnected", Value::boolean(false), kDontEnum);
  return call.this_value;
}

Value nc_call(Vm& vm, const CallInfo& call) {
  vm.note("NetConnection.call(\"" + vm.to_string(call.arg(0)) + "\"): the network is not reached");
  return Value();
}

}  // namespace

void install_connections(Vm& vm) {
  if (vm.version() >= 6) {
    Object* lc = make_class(vm, vm.global, "LocalConnection", plain_ctor);
    vm.define_method(lc, "connect", lc_connect, kFixed);
    vm.define_method(lc, "send", lc_send, kFixed);
    vm.define_method(lc, "close", lc_close, kFixed);
    vm.define_method(lc, "domain", lc_domain, kFixed);
  }
  if (vm.version() < 6) return;
  Object* nc = make_class(vm, vm.global, "NetConnection", nc_ctor);
  vm.define_method(nc, "connect", nc_connect);
  vm.define_method(nc, "close", nc_close);
  vm.define_method(nc, "call", nc_call);
  vm.define_method(nc, "addHeader", return_undefined);
}

}  // namespace vantorel::player::avm1::builtins
