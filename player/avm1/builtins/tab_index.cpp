// tabIndex of clips and buttons: kept by the stage's input (Tab orders by it), a 32-bit
// integer as the processor converts one, where NaN and what does not fit are its lowest. A
// level's is an ordinary property.
#include <cmath>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/class_kit.h"
#include "player/avm1/input_host.h"

namespace vantorel::player::avm1::builtins {

namespace {

InputHost* input_of(Vm& vm, const CallInfo& call, ClipId& clip) {
  ClipObject* c = vm.live_clip(call.this_value);
  if (!c || !vm.host()) return nullptr;
  clip = c->id;
  return vm.host()->input();
}

}  // namespace

Value get_tab_index(Vm& vm, const CallInfo& call) {
  ClipId clip = 0;
  InputHost* input = input_of(vm, call, clip);
  auto index = input ? input->tab_index(clip) : std::nullopt;
  return index ? Value(*index) : Value();
}

Value set_tab_index(Vm& vm, const CallInfo& call) {
  ClipId clip = 0;
  InputHost* input = input_of(vm, call, clip);
  if (!input) return Value();
  const Value v = call.arg(0);
  // A level's is an ordinary property: its object keeps the value as it is.
  if (!vm.host()->parent(clip)) {
    if (Object* o = vm.clip_object(clip)) o->put(vm.key("tabIndex"), "tabIndex", v, 0);
    return Value();
  }
  if (v.is_undefined()) {
    input->set_tab_index(clip, std::nullopt);
    return Value();
  }
  const double n = std::trunc(vm.to_number(v));
  const bool fits = n >= -2147483648.0 && n <= 2147483647.0;  // false for NaN
  input->set_tab_index(clip, fits ? static_cast<int32_t>(n) : INT32_MIN);
  return Value();
}

void install_tab_index(Vm& vm) {
  if (vm.clip_proto) define_accessor(vm, vm.clip_proto, "tabIndex", get_tab_index, set_tab_index);
}

}  // namespace vantorel::player::avm1::builtins
