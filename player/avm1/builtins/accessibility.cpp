// Accessibility: the saver reports no screen reader; updates and events go nowhere. SWF 5
// movies see the object alone.
#include "player/avm1/builtins/class_kit.h"

namespace vantorel::player::avm1::builtins {

void install_accessibility(Vm& vm) {
  Object* a = vm.new_object();
  vm.define(vm.global, "Accessibility", Value(a));
  if (vm.version() < 6) return;
  vm.define_method(a, "isActive", return_false);
  define_methods(vm, a, {"updateProperties", "sendEvent"}, return_undefined);
}

}  // namespace vantorel::player::avm1::builtins
