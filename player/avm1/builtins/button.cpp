// Button: the objects of button instances. Their display properties, names and children are
// those of clips (the stage keeps a button as a clip whose frames are its states); the
// prototype is their own.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value button_ctor(Vm&, const CallInfo& call) { return call.this_value; }

}  // namespace

void install_button(Vm& vm) {
  vm.button_proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(button_ctor);
  link_constructor(vm, ctor, vm.button_proto);
  vm.define(vm.global, "Button", Value(ctor));
  Object* p = vm.button_proto;
  vm.define(p, "getDepth", vm.get(vm.clip_proto, "getDepth"));
  // These two are seen by for-in, unlike the prototype's methods.
  vm.define(p, "enabled", Value::boolean(true), 0);
  vm.define(p, "useHandCursor", Value::boolean(true), 0);
}

}  // namespace vantorel::player::avm1::builtins
