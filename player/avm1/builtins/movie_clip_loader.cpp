// MovieClipLoader: each loader is a broadcaster of its load events. Nothing is loaded from
// the network or the disk, so no event is ever broadcast and loadClip answers false.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {


Value loader_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  Object* b = vm.get(vm.global, "AsBroadcaster").as_object();
  if (self && b) {
    make_broadcaster(vm, self, b);
    // A loader listens to itself, so its own onLoadStart... would be called.
    if (Object* l = vm.get(self, "_listeners").as_object(); l && l->kind() == Object::Kind::Array)
      static_cast<ArrayObject*>(l)->elements.push_back(Value(self));
  }
  return call.this_value;
}

Value no_load(Vm&, const CallInfo&) { return Value::boolean(false); }

}  // namespace

void install_movie_clip_loader(Vm& vm) {
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(loader_ctor);
  link_constructor(vm, ctor, proto);
  vm.define(vm.global, "MovieClipLoader", Value(ctor));
  vm.define_method(proto, "loadClip", no_load);
  vm.define_method(proto, "unloadClip", no_load);
  vm.define_method(proto, "getProgress", [](Vm& vm2, const CallInfo&) { return Value(vm2.new_object()); });
}

}  // namespace vantorel::player::avm1::builtins
