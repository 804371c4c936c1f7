// Stage: the movie's size and how it is fitted to the screen, and a broadcaster (onResize).
// The saver always shows the whole stage (ShowAll, centred), so scaleMode and align are kept
// as scripts set them and change nothing.
#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value width(Vm& vm, const CallInfo&) { return Value(vm.host() ? vm.host()->stage_size().first : 0.0); }
Value height(Vm& vm, const CallInfo&) { return Value(vm.host() ? vm.host()->stage_size().second : 0.0); }

// A property with a native getter and no setter: assignments are ignored.
void define_getter(Vm& vm, Object* on, std::string_view name, NativeFunction get) {
  Property& p = on->put(vm.key(name), name, Value(), kDontEnum | kDontDelete);
  p.getter = vm.new_native(get);
}

}  // namespace

void install_stage(Vm& vm, Object* broadcaster) {
  Object* s = vm.new_object();
  vm.define(vm.global, "Stage", Value(s));
  define_getter(vm, s, "width", width);
  define_getter(vm, s, "height", height);
  vm.define(s, "scaleMode", Value("showAll"));
  vm.define(s, "align", Value(""));
  vm.define(s, "showMenu", Value::boolean(true));
  if (vm.version() >= 6) make_broadcaster(vm, s, broadcaster);
}

}  // namespace vantorel::player::avm1::builtins
