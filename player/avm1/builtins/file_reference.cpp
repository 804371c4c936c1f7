// FileReference and FileReferenceList: a movie reaches no file. The saver shows no file
// dialog, so browse and download answer that a dialog was opened and the user cancels it at
// once (onCancel); upload has nothing to send.
#include "player/avm1/builtins/class_kit.h"

namespace vantorel::player::avm1::builtins {

namespace {

Value broadcaster_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!call.construct || !self) return Value();
  if (Object* b = vm.get(vm.global, "AsBroadcaster").as_object()) make_broadcaster(vm, self, b);
  return call.this_value;
}

void broadcast(Vm& vm, const Value& self, const char* event) {
  Value fn = vm.get_member(self, "broadcastMessage");
  Value name(event);
  Value args[2] = {name, self};
  if (fn.as_object()) vm.call(fn, self, std::span<const Value>(args, 2));
}

// A filter list is an array of objects each with a description and an extension.
bool valid_filters(Vm& vm, const CallInfo& call) {
  if (call.args.empty() || call.args[0].is_undefined()) return true;
  Object* list = call.args[0].as_object();
  if (!list || list->kind() != Object::Kind::Array) return false;
  auto& items = static_cast<ArrayObject*>(list)->elements;
  if (items.empty()) return false;
  for (const Value& item : items) {
    Object* f = item.as_object();
    if (!f) return false;
    if (vm.to_string(vm.get(f, "description")).empty() || vm.to_string(vm.get(f, "extension")).empty())
      return false;
  }
  return true;
}

Value browse(Vm& vm, const CallInfo& call) {
  if (!valid_filters(vm, call)) return Value::boolean(false);
  vm.note("FileReference.browse: no file dialog in the saver; cancelled");
  broadcast(vm, call.this_value, "onCancel");
  return Value::boolean(true);
}

Value download(Vm& vm, const CallInfo& call) {
  vm.note("FileReference.download(\"" + vm.to_string(call.arg(0)) + "\"): the network is not reached; cancelled");
  broadcast(vm, call.this_value, "onCancel");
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
