// LocalConnection and NetConnection: a movie reaches no network and no other movie, so
// neither opens anything. LocalConnection delivers between the connections of this movie;
// NetConnection keeps the state scripts can see and answers as Flash does when nothing is on
// the other end, and what it is asked to reach goes to the trace notes.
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
//
// Connections reach only other LocalConnection objects of this movie. The names connected
// now are kept, each with its receiver, on an object that the methods hold (so the collector
// keeps every connected receiver). A name without a leading underscore lives in the
// "localhost" domain: send("localhost:channel") reaches connect("channel").

Object* connections_of(const CallInfo& call) { return call.callee ? call.callee->primitive.as_object() : nullptr; }

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string full_name(std::string_view name) {
  if (!name.empty() && name[0] == '_') return folded(name);
  if (name.find(':') != std::string_view::npos) return folded(name);
  return "localhost:" + folded(name);
}

Value lc_connect(Vm&, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  Object* names = connections_of(call);
  if (!self || !names || call.args.empty() || !call.args[0].is_string()) return Value::boolean(false);
  const std::string& name = call.args[0].as_string();
  if (name.empty() || name.find(':') != std::string::npos) return Value::boolean(false);
  if (self->primitive.is_string()) return Value::boolean(false);  // connected already
  const std::string key = full_name(name);
  if (names->own(key)) return Value::boolean(false);  // another receiver has it
  names->put(key, key, Value(self));
  self->primitive = Value(key);
  return Value::boolean(true);
}

Value lc_close(Vm&, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self || !self->primitive.is_string()) return Value();
  if (Object* names = connections_of(call)) {
    const Property* p = names->own(self->primitive.as_string());
    if (p && p->value.as_object() == self) names->remove(self->primitive.as_string());
  }
  self->primitive = Value();
  return Value();
}

Value lc_domain(Vm&, const CallInfo&) { return Value("localhost"); }

void lc_status(Vm& vm, Object* sender, const char* level) {
  Object* info = vm.new_object();
  vm.set(info, "level", Value(level));
  Value fn = vm.get(sender, "onStatus");
  Value arg(info);
  if (fn.as_object()) vm.call(fn, Value(sender), std::span<const Value>(&arg, 1));
}

// send() checks its arguments as Flash does and delivers the call after the frame: the
// sender hears onStatus "status" and then the receiver connected under that name runs the
// method, or the sender hears "error" when no receiver had the name when it was sent or
// none has it now.
Value lc_send(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  Object* names = connections_of(call);
  if (!self || !names || call.args.size() < 2 || !call.args[0].is_string() || !call.args[1].is_string())
    return Value::boolean(false);
  const std::string& channel = call.args[0].as_string();
  const std::string& method = call.args[1].as_string();
  if (channel.empty() || method.empty()) return Value::boolean(false);
  for (const char* reserved : {"send", "connect", "close", "domain", "allowDomain", "allowInsecureDomain", "onStatus"})
    if (same_folded(method, reserved)) return Value::boolean(false);
  const std::string key = full_name(channel);
  const bool listened = names->own(key) != nullptr;
  ArrayObject* args = vm.new_array(std::vector<Value>(call.args.begin() + 2, call.args.end()));
  Vm::Deferred d;
  d.keep = {self, names, args};
  d.bytes = 0;
  d.run = [self, names, args, key, method, listened](Vm& v) {
    const Property* p = listened ? names->own(key) : nullptr;
    Object* receiver = p ? p->value.as_object() : nullptr;
    if (!receiver) {
      lc_status(v, self, "error");
      return;
    }
    lc_status(v, self, "status");
    Value fn = v.get(receiver, method);
    if (Object* f = fn.as_object(); f && f->kind() == Object::Kind::Function)
      v.call(fn, Value(receiver), args->elements);
  };
  vm.deferred.push_back(std::move(d));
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
    Object* names = vm.new_object(nullptr);
    const std::pair<const char*, NativeFunction> held[] = {{"connect", lc_connect}, {"send", lc_send}, {"close", lc_close}};
    for (const auto& [name, fn] : held) vm.define_method(lc, name, fn, kFixed)->primitive = Value(names);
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
