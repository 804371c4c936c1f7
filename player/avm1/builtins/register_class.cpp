// Object.registerClass and what it changes: the clips of a registered character are made as
// instances of its class.
#include "player/avm1/builtins/builtins.h"
#include "player/base/ascii.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Linkage names compare without case, as ExportAssets names do for attachMovie.
std::string linkage_key(std::string_view name) { return ascii_lower(name); }

// The most classes a movie may register: each is kept for the movie's life.
constexpr size_t kMaxClasses = 10000;

// registerClass(linkage name, constructor): null forgets the name's class. Any name is
// taken (it may be exported later, or never).
Value register_class(Vm& vm, const CallInfo& call) {
  if (call.args.size() < 2) return Value::boolean(false);
  std::string name = linkage_key(vm.to_string(call.args[0]));
  if (call.args[1].is_null()) {
    vm.registered_classes.erase(name);
    return Value::boolean(true);
  }
  Object* ctor = call.args[1].as_object();
  if (!ctor || ctor->kind() != Object::Kind::Function) return Value::boolean(false);
  if (vm.registered_classes.size() >= kMaxClasses && !vm.registered_classes.count(name)) return Value::boolean(false);
  vm.registered_classes[name] = ctor;
  return Value::boolean(true);
}

// The class registered for the name the clip's character is exported under.
Object* class_of(Vm& vm, DisplayHost& display, ClipId clip) {
  std::string name = display.export_name(clip);
  if (name.empty()) return nullptr;
  auto it = vm.registered_classes.find(linkage_key(name));
  return it == vm.registered_classes.end() ? nullptr : it->second;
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
  if (display && !vm.registered_classes.empty()) ctor = class_of(vm, *display, clip);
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
