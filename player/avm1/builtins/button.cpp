// Button: the objects of button instances. Their display properties, names and children are
// those of clips (the stage keeps a button as a clip whose frames are its states); the
// prototype is their own.
#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/class_kit.h"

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
  // All of them are seen by for-in, the last made first.
  vm.define(p, "useHandCursor", Value::boolean(true), 0);
  vm.define(p, "enabled", Value::boolean(true), 0);
  vm.define(p, "getDepth", vm.get(vm.clip_proto, "getDepth"), 0);
  vm.define(p, "scale9Grid", Value(), 0);
  if (const Property* filters = vm.clip_proto->own(vm.key("filters")); filters && filters->getter) {
    p->put(vm.key("filters"), "filters", Value(), 0);
    if (Property* own = p->own(vm.key("filters"))) own->getter = filters->getter, own->setter = filters->setter;
  } else {
    vm.define(p, "filters", Value(), 0);
  }
  vm.define(p, "cacheAsBitmap", Value::boolean(false), 0);
  vm.define(p, "blendMode", Value("normal"), 0);
  define_accessor(vm, p, "tabIndex", get_tab_index, set_tab_index, 0);
}

}  // namespace vantorel::player::avm1::builtins
