// Key: the key codes and the keyboard's state. A screen saver sees no keys (the first one
// ends it), so no key is ever down or toggled and no key was pressed last.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value no_key(Vm&, const CallInfo&) { return Value(0); }
Value not_down(Vm&, const CallInfo&) { return Value::boolean(false); }

}  // namespace

void install_key(Vm& vm, Object* broadcaster) {
  Object* k = vm.new_object();
  vm.define(vm.global, "Key", Value(k));
  vm.define_method(k, "getAscii", no_key);
  vm.define_method(k, "getCode", no_key);
  vm.define_method(k, "isDown", not_down);
  vm.define_method(k, "isToggled", not_down);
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
