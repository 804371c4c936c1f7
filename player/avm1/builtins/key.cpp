// Key: the key codes and the keyboard's state, as the stage's input gives it. A saver in
// full screen ends on the first key; the preview and scripts' own tests see the keys.
#include "player/avm1/builtins/builtins.h"
#include "player/avm1/input_host.h"

namespace vantorel::player::avm1::builtins {

namespace {

InputHost* input(Vm& vm) { return vm.host() ? vm.host()->input() : nullptr; }

Value get_code(Vm& vm, const CallInfo&) {
  InputHost* in = input(vm);
  return Value(in ? in->last_key_code() : 0);
}

Value get_ascii(Vm& vm, const CallInfo&) {
  InputHost* in = input(vm);
  return Value(in ? static_cast<double>(in->last_key_character()) : 0.0);
}

Value is_down(Vm& vm, const CallInfo& call) {
  InputHost* in = input(vm);
  return Value::boolean(in && !call.args.empty() && in->key_down(int_arg(vm, call, 0, 0)));
}

Value is_toggled(Vm& vm, const CallInfo& call) {
  InputHost* in = input(vm);
  return Value::boolean(in && !call.args.empty() && in->key_toggled(int_arg(vm, call, 0, 0)));
}

}  // namespace

void install_key(Vm& vm, Object* broadcaster) {
  Object* k = vm.new_object();
  vm.define(vm.global, "Key", Value(k));
  vm.define_method(k, "getAscii", get_ascii);
  vm.define_method(k, "getCode", get_code);
  vm.define_method(k, "isDown", is_down);
  vm.define_method(k, "isToggled", is_toggled);
  struct Code {
    const char* name;
    int code;
  };
  const Code codes[] = {{"BACKSPACE", 8}, {"CAPSLOCK", 20}, {"CONTROL", 17}, {"DELETEKEY", 46},
                        {"DOWN", 40},     {"END", 35},      {"ENTER", 13},   {"ESCAPE", 27},
                        {"HOME", 36},     {"INSERT", 45},   {"LEFT", 37},    {"PGDN", 34},
                        {"PGUP", 33},     {"RIGHT", 39},    {"SHIFT", 16},   {"SPACE", 32},
                        {"TAB", 9},       {"UP", 38},       {"ALT", 18}};
  for (const Code& c : codes) vm.define(k, c.name, Value(c.code), kDontEnum | kDontDelete | kReadOnly);
  if (vm.version() >= 6) make_broadcaster(vm, k, broadcaster);
}

}  // namespace vantorel::player::avm1::builtins
