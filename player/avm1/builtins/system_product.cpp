// System.Product: the player's way to start or fetch another program. The saver starts
// nothing and fetches nothing; both calls answer false.
#include "player/avm1/builtins/class_kit.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value refused(Vm& vm, const CallInfo&) {
  vm.note("System.Product: no program is started or fetched");
  return Value::boolean(false);
}

}  // namespace

void install_system_product(Vm& vm) {
  Object* system = vm.get(vm.global, "System").as_object();
  if (!system) return;
  Object* proto = make_class(vm, system, "Product", plain_ctor);
  vm.define_method(proto, "launch", refused);
  vm.define_method(proto, "download", refused);
}

}  // namespace vantorel::player::avm1::builtins
