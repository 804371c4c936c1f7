// Selection: the keyboard focus and the selected text. The focus is the stage's (a button, a
// clip or a text field a script, the pointer or the Tab key gave it to); the selection is
// the focused field's.
#include <algorithm>
#include <cmath>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/input_host.h"

namespace vantorel::player::avm1::builtins {

namespace {

InputHost* input(Vm& vm) { return vm.host() ? vm.host()->input() : nullptr; }

Value begin_index(Vm& vm, const CallInfo&) {
  InputHost* in = input(vm);
  return Value(in ? in->selection_begin() : -1);
}

Value end_index(Vm& vm, const CallInfo&) {
  InputHost* in = input(vm);
  return Value(in ? in->selection_end() : -1);
}

Value caret_index(Vm& vm, const CallInfo&) {
  InputHost* in = input(vm);
  return Value(in ? in->caret() : -1);
}

// Takes exactly both ends, as integers (NaN as 0); other calls change nothing.
Value set_selection(Vm& vm, const CallInfo& call) {
  InputHost* in = input(vm);
  if (!in || in->selection_begin() < 0 || call.args.size() != 2) return Value();
  auto end_of = [&](size_t i) {
    double v = vm.to_number(call.args[i]);
    return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0));
  };
  in->set_selection(end_of(0), end_of(1));
  return Value();
}

Value get_focus(Vm& vm, const CallInfo&) {
  InputHost* in = input(vm);
  ClipId f = in ? in->focus() : 0;
  return f ? Value(vm.target_path(f)) : Value::null();
}

// A clip or button takes the focus; null and undefined take it away; anything else is refused.
Value set_focus(Vm& vm, const CallInfo& call) {
  InputHost* in = input(vm);
  if (!in) return Value::boolean(false);
  // It takes exactly one argument.
  if (call.args.size() != 1) return Value::boolean(false);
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
  vm.define_method(s, "getBeginIndex", begin_index);
  vm.define_method(s, "getEndIndex", end_index);
  vm.define_method(s, "getCaretIndex", caret_index);
  vm.define_method(s, "getFocus", get_focus);
  vm.define_method(s, "setFocus", set_focus);
  vm.define_method(s, "setSelection", set_selection);
  if (vm.version() >= 6) make_broadcaster(vm, s, broadcaster);
}

}  // namespace vantorel::player::avm1::builtins

namespace vantorel::player::avm1 {

std::optional<bool> focus_rect_shown(Vm& vm, const Value& v) {
  if (v.is_boolean()) return v.as_boolean();
  if (v.is_number() || v.is_string()) {
    const double n = vm.to_number(v);
    if (std::isnan(n)) return std::nullopt;
    return n != 0;
  }
  return false;
}

}  // namespace vantorel::player::avm1
