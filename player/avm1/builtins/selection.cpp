// Selection: the keyboard focus and the selected text. The focus is the stage's (a button or
// clip a script or the Tab key gave it to); no text is selected.
#include "player/avm1/builtins/builtins.h"
#include "player/avm1/input_host.h"

namespace vantorel::player::avm1::builtins {

namespace {

InputHost* input(Vm& vm) { return vm.host() ? vm.host()->input() : nullptr; }

Value no_index(Vm&, const CallInfo&) { return Value(-1); }
Value nothing(Vm&, const CallInfo&) { return Value(); }

Value get_focus(Vm& vm, const CallInfo&) {
  InputHost* in = input(vm);
  ClipId f = in ? in->focus() : 0;
  return f ? Value(vm.target_path(f)) : Value::null();
}

// A clip or button takes the focus; null and undefined take it away; anything else is refused.
Value set_focus(Vm& vm, const CallInfo& call) {
  InputHost* in = input(vm);
  if (!in) return Value::boolean(false);
  if (call.args.empty()) return Value::boolean(false);
  Value v = call.arg(0);
  if (v.is_undefined() || v.is_null()) return Value::boolean(in->set_focus(0));
  ClipObject* c = vm.as_clip(v);
  if (!c && v.is_string()) {
    Object* root = vm.clip_object(vm.host()->root());
    Value found = Value(root);
    std::string path = v.as_string();
    size_t at = 0;
    // "_level0.a.b" or "a.b" from the root.
    if (path.rfind("_level0", 0) == 0) at = path.size() > 7 ? 8 : 7;
    while (at < path.size() && vm.as_clip(found)) {
      size_t dot = path.find('.', at);
      std::string part = path.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
      found = vm.get_member(found, part);
      at = dot == std::string::npos ? path.size() : dot + 1;
    }
    c = vm.as_clip(found);
  }
  return Value::boolean(c && in->set_focus(c->id));
}

}  // namespace

void install_selection(Vm& vm, Object* broadcaster) {
  Object* s = vm.new_object();
  vm.define(vm.global, "Selection", Value(s));
  vm.define_method(s, "getBeginIndex", no_index);
  vm.define_method(s, "getEndIndex", no_index);
  vm.define_method(s, "getCaretIndex", no_index);
  vm.define_method(s, "getFocus", get_focus);
  vm.define_method(s, "setFocus", set_focus);
  vm.define_method(s, "setSelection", nothing);
  if (vm.version() >= 6) make_broadcaster(vm, s, broadcaster);
}

}  // namespace vantorel::player::avm1::builtins
