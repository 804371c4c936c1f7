// System: the input method editor (a broadcaster that never composes) and what the player
// says about itself.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value ime_false(Vm&, const CallInfo&) { return Value::boolean(false); }

}  // namespace

void install_system(Vm& vm, Object* broadcaster) {
  Object* s = vm.new_object();
  vm.define(vm.global, "System", Value(s));
  Object* ime = vm.new_object();
  vm.define(s, "IME", Value(ime));
  vm.define_method(ime, "getEnabled", ime_false);
  vm.define_method(ime, "setEnabled", ime_false);
  vm.define_method(ime, "getConversionMode", [](Vm&, const CallInfo&) { return Value("UNKNOWN"); });
  vm.define_method(ime, "setConversionMode", ime_false);
  vm.define_method(ime, "setCompositionString", ime_false);
  vm.define_method(ime, "doConversion", ime_false);
  make_broadcaster(vm, ime, broadcaster);
}

}  // namespace vantorel::player::avm1::builtins
