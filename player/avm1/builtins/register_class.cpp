// Object.registerClass and what it changes: the clips of a registered character are made as
// instances of its class.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

// registerClass(linkage name, constructor): null forgets the name's class.
Value register_class(Vm& vm, const CallInfo& call) {
  if (call.args.size() < 2 || !vm.host() || !vm.host()->display()) return Value::boolean(false);
  uint16_t character = vm.host()->display()->exported(vm.to_string(call.args[0]));
  if (!character) return Value::boolean(false);
  Object* ctor = call.args[1].as_object();
  if (!ctor || ctor->kind() != Object::Kind::Function) {
    vm.registered_classes.erase(character);
    return Value::boolean(!call.args[1].is_object());
  }
  vm.registered_classes[character] = ctor;
  return Value::boolean(true);
}

// The properties of an init object copied onto a new clip.
void initialize(Vm& vm, Object* clip, const Value& init) {
  Object* o = init.as_object();
  if (!o) return;
  for (const std::string& name : vm.enumerate(o)) vm.set(clip, name, vm.get(o, name));
}

}  // namespace

void construct_clip(Vm& vm, ClipId clip, const Value& init) {
  DisplayHost* display = vm.host() ? vm.host()->display() : nullptr;
  Object* ctor = nullptr;
  if (display && !vm.registered_classes.empty()) {
    auto it = vm.registered_classes.find(display->character_of(clip));
    if (it != vm.registered_classes.end()) ctor = it->second;
  }
  // Nothing to do for a timeline's clip no script watches: its object waits for first use.
  if (!ctor && init.is_undefined() && !vm.has(vm.clip_proto, "onConstruct")) return;
  Object* o = vm.clip_object(clip);
  if (!o) return;
  if (ctor) {
    if (Object* proto = vm.get(ctor, "prototype").as_object()) o->set_proto(proto);
    vm.define(o, "__constructor__", Value(ctor), kDontEnum);
    if (vm.version() < 7) vm.define(o, "constructor", Value(ctor), kDontEnum);
  }
  initialize(vm, o, init);
  Value fn = ctor ? Value(ctor) : vm.get(o, "onConstruct");
  Object* f = fn.as_object();
  if (!f || f->kind() != Object::Kind::Function) return;
  // What the constructor throws ends it, not the script that made the clip.
  try {
    vm.call(fn, Value(o), {});
  } catch (ScriptThrow& t) {
    vm.trace("Warning: Uncaught exception, " + vm.to_string(t.value));
  }
}

void install_register_class(Vm& vm) {
  Object* object_ctor = vm.object_ctor;
  vm.define_method(object_ctor, "registerClass", register_class);
}

}  // namespace vantorel::player::avm1::builtins
