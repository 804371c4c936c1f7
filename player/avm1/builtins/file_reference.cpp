// FileReference and FileReferenceList: a movie reaches no file. The saver shows no file
// dialog, so browse and download answer that a dialog was opened, and the user cancels it
// (onCancel, after the frame's scripts); upload has nothing to send.
#include "player/avm1/builtins/class_kit.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value broadcaster_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!call.construct || !self) return Value();
  if (Object* b = vm.get(vm.global, "AsBroadcaster").as_object()) make_broadcaster(vm, self, b);
  return call.this_value;
}

// The event reaches the listeners once the frame's scripts have run, as a dialog's answer
// would.
void broadcast_later(Vm& vm, const Value& self, const char* event) {
  Object* target = self.as_object();
  if (!target) return;
  Vm::Deferred d;
  d.owner = target;
  d.keep = {target};
  d.run = [target, event](Vm& vm) {
    Value me(target);
    Value fn = vm.get_member(me, "broadcastMessage");
    Value args[2] = {Value(event), me};
    if (fn.as_object()) vm.call(fn, me, std::span<const Value>(args, 2));
  };
  vm.deferred.push_back(std::move(d));
}

// A filter list is an array of objects each with its own description and extension (kept
// or behind a getter; a getter that throws makes the list invalid), neither empty. No list
// at all is fine; an explicit undefined is not.
bool own_text(Vm& vm, Object* f, const char* name, bool& ok) {
  Property* p = f->own(vm.key(name));
  if (!p) return ok = false;
  Value v;
  if (p->getter) {
    try {
      v = vm.call(Value(p->getter), Value(f), {});
    } catch (const ScriptThrow&) {
      return ok = false;
    }
  } else {
    v = p->value;
  }
  if (vm.to_string(v).empty()) ok = false;  // a throwing toString goes on to the script
  return ok;
}

bool valid_filters(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return true;
  Object* list = call.args[0].as_object();
  if (!list || list->kind() != Object::Kind::Array) return false;
  auto& items = static_cast<ArrayObject*>(list)->elements;
  if (items.empty()) return false;
  bool ok = true;
  for (const Value& item : items) {
    Object* f = item.as_object();
    if (!f) return false;
    if (!own_text(vm, f, "description", ok) || !own_text(vm, f, "extension", ok)) return false;
    // A Mac file type is optional but read all the same.
    if (Property* mac = f->own(vm.key("macType")); mac && !mac->getter) vm.to_string(mac->value);
  }
  return ok;
}

Value browse(Vm& vm, const CallInfo& call) {
  if (!valid_filters(vm, call)) return Value::boolean(false);
  vm.note("FileReference.browse: no file dialog in the saver; cancelled");
  broadcast_later(vm, call.this_value, "onCancel");
  return Value::boolean(true);
}

Value download(Vm& vm, const CallInfo& call) {
  vm.note("FileReference.download(\"" + vm.to_string(call.arg(0)) + "\"): the network is not reached; cancelled");
  broadcast_later(vm, call.this_value, "onCancel");
  return Value::boolean(true);
}

Value upload(Vm& vm, const CallInfo& call) {
  vm.note("FileReference.upload(\"" + vm.to_string(call.arg(0)) + "\"): nothing was chosen to send");
  return Value::boolean(false);
}

}  // namespace

void install_file_reference(Vm& vm) {
  if (vm.version() < 8) return;
  Object* net = flash_package(vm, "net");
  Object* file = make_class(vm, net, "FileReference", broadcaster_ctor);
  vm.define_method(file, "browse", browse);
  vm.define_method(file, "download", download);
  vm.define_method(file, "upload", upload);
  vm.define_method(file, "cancel", return_undefined);
  Object* list = make_class(vm, net, "FileReferenceList", broadcaster_ctor);
  vm.define_method(list, "browse", browse);
}

}  // namespace vantorel::player::avm1::builtins
