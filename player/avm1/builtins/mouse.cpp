// Mouse: hide and show. The saver hides the pointer itself, so both change nothing; show
// answers that the pointer was hidden, hide that it was shown, as a movie would expect.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value hide(Vm&, const CallInfo&) { return Value(1); }
Value show(Vm&, const CallInfo&) { return Value(0); }

}  // namespace

void install_mouse(Vm& vm, Object* broadcaster) {
  Object* m = vm.new_object();
  vm.define(vm.global, "Mouse", Value(m));
  vm.define_method(m, "hide", hide);
  vm.define_method(m, "show", show);
  if (vm.version() >= 6) make_broadcaster(vm, m, broadcaster);
}

}  // namespace vantorel::player::avm1::builtins
