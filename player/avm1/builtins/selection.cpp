// Selection: the keyboard focus and the selected text. Nothing takes the focus in a screen
// saver (no key reaches the movie), so nothing has it and nothing is selected.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value no_index(Vm&, const CallInfo&) { return Value(-1); }
Value no_focus(Vm&, const CallInfo&) { return Value::null(); }
Value refused(Vm&, const CallInfo&) { return Value::boolean(false); }
Value nothing(Vm&, const CallInfo&) { return Value(); }

}  // namespace

void install_selection(Vm& vm, Object* broadcaster) {
  Object* s = vm.new_object();
  vm.define(vm.global, "Selection", Value(s));
  vm.define_method(s, "getBeginIndex", no_index);
  vm.define_method(s, "getEndIndex", no_index);
  vm.define_method(s, "getCaretIndex", no_index);
  vm.define_method(s, "getFocus", no_focus);
  vm.define_method(s, "setFocus", refused);
  vm.define_method(s, "setSelection", nothing);
  if (vm.version() >= 6) make_broadcaster(vm, s, broadcaster);
}

}  // namespace vantorel::player::avm1::builtins
