// Stage: the movie's size and how it is fitted to the screen, and a broadcaster (onResize).
// The saver always shows the whole stage (ShowAll, centred), so scaleMode and align are kept
// as scripts set them and change nothing.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value width(Vm& vm, const CallInfo&) { return Value(vm.host() ? vm.host()->stage_size().first : 0.0); }
Value height(Vm& vm, const CallInfo&) { return Value(vm.host() ? vm.host()->stage_size().second : 0.0); }

// A property with a native getter and, when given, a native setter (without one assignments
// are ignored). The value a setter keeps lives on the getter function, out of scripts' reach.
void define_getter(Vm& vm, Object* on, std::string_view name, NativeFunction get,
                   NativeFunction set = nullptr, Value initial = Value()) {
  Property& p = on->put(vm.key(name), name, Value(), kDontEnum | kDontDelete);
  p.getter = vm.new_native(get);
  p.getter->primitive = std::move(initial);
  if (set) p.setter = vm.new_native(set);
}

Value kept(Vm&, const CallInfo& call) { return call.callee ? call.callee->primitive : Value(); }

void keep(Vm& vm, const CallInfo& call, std::string_view name, Value v) {
  Object* self = call.this_value.as_object();
  Property* p = self ? self->own(vm.key(name)) : nullptr;
  if (p && p->getter) p->getter->primitive = std::move(v);
}

// align keeps the letters L, T, R and B it was given (either case), in that order.
Value set_align(Vm& vm, const CallInfo& call) {
  std::string given = vm.to_string(call.arg(0)), out;
  for (char letter : {'L', 'T', 'R', 'B'}) {
    for (char c : given) {
      if (c == letter || c == letter - 'A' + 'a') {
        out.push_back(letter);
        break;
      }
    }
  }
  keep(vm, call, "align", Value(out));
  return Value();
}

bool same_folded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// displayState takes "normal" or "fullScreen" in either case; anything else leaves it. A
// change tells the listeners at once (onFullScreen with whether it is full screen now). The
// saver is full screen whatever it says.
Value set_display_state(Vm& vm, const CallInfo& call) {
  std::string given = vm.to_string(call.arg(0));
  Object* self = call.this_value.as_object();
  Property* p = self ? self->own(vm.key("displayState")) : nullptr;
  if (!p || !p->getter) return Value();
  for (const char* state : {"normal", "fullScreen"}) {
    if (!same_folded(given, state)) continue;
    const bool changed = !p->getter->primitive.is_string() || p->getter->primitive.as_string() != state;
    p->getter->primitive = Value(state);
    if (changed) {
      const Value args[2] = {Value("onFullScreen"), Value::boolean(std::string_view(state) == "fullScreen")};
      vm.call(vm.get(self, "broadcastMessage"), Value(self), args);
    }
  }
  return Value();
}

}  // namespace

void install_stage(Vm& vm, Object* broadcaster) {
  Object* s = vm.new_object();
  vm.define(vm.global, "Stage", Value(s));
  define_getter(vm, s, "width", width);
  define_getter(vm, s, "height", height);
  vm.define(s, "scaleMode", Value("showAll"));
  define_getter(vm, s, "align", kept, set_align, Value(""));
  define_getter(vm, s, "displayState", kept, set_display_state, Value("normal"));
  vm.define(s, "showMenu", Value::boolean(true));
  if (vm.version() >= 6) make_broadcaster(vm, s, broadcaster);
}

}  // namespace vantorel::player::avm1::builtins
