// Color: reads and sets the colour transform of the clip its target names. The target is
// looked up at each call (a clip, or a path from the root), so a Color outlives its clip
// quietly: with no clip, getRGB and getTransform are undefined and the setters do nothing.
#include <string>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/interpreter.h"
#include "player/avm1/machine.h"

namespace vantorel::player::avm1::builtins {

namespace {


std::optional<ClipId> target_of(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self || !vm.host()) return std::nullopt;
  ClipObject* clip = clip_of_target(vm, vm.get(self, "target"));
  if (!clip) return std::nullopt;
  return clip->id;
}

Value color_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!call.construct || !self) return Value();
  vm.set(self, "target", call.arg(0));
  return call.this_value;
}

Value get_rgb(Vm& vm, const CallInfo& call) {
  auto clip = target_of(vm, call);
  if (!clip) return Value();
  ClipColor c = vm.host()->color_transform(*clip);
  auto byte = [](double v) { return static_cast<int32_t>(v) & 0xff; };
  return Value((byte(c.rb) << 16) | (byte(c.gb) << 8) | byte(c.bb));
}

Value set_rgb(Vm& vm, const CallInfo& call) {
  auto clip = target_of(vm, call);
  if (!clip || call.args.empty()) return Value();
  int32_t rgb = int_arg(vm, call, 0, 0);
  ClipColor c = vm.host()->color_transform(*clip);
  c.ra = c.ga = c.ba = 0;
  c.rb = (rgb >> 16) & 0xff;
  c.gb = (rgb >> 8) & 0xff;
  c.bb = rgb & 0xff;
  vm.host()->set_color_transform(*clip, c);
  return Value();
}

struct Field {
  const char* name;
  double ClipColor::*member;
};
constexpr Field kFields[] = {{"ra", &ClipColor::ra}, {"rb", &ClipColor::rb}, {"ga", &ClipColor::ga},
                             {"gb", &ClipColor::gb}, {"ba", &ClipColor::ba}, {"bb", &ClipColor::bb},
                             {"aa", &ClipColor::aa}, {"ab", &ClipColor::ab}};

Value get_transform(Vm& vm, const CallInfo& call) {
  auto clip = target_of(vm, call);
  if (!clip) return Value();
  ClipColor c = vm.host()->color_transform(*clip);
  Object* o = vm.new_object();
  for (const Field& f : kFields) vm.set(o, f.name, Value(c.*f.member));
  return Value(o);
}

// Only the fields the object has change.
Value set_transform(Vm& vm, const CallInfo& call) {
  auto clip = target_of(vm, call);
  Object* o = call.arg(0).as_object();
  if (!clip || !o) return Value();
  ClipColor c = vm.host()->color_transform(*clip);
  for (const Field& f : kFields)
    if (vm.has(o, f.name)) c.*f.member = vm.to_number(vm.get(o, f.name));
  vm.host()->set_color_transform(*clip, c);
  return Value();
}

}  // namespace

void install_color(Vm& vm) {
  Object* color_proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(color_ctor);
  link_constructor(vm, ctor, color_proto);
  vm.define(vm.global, "Color", Value(ctor));
  vm.define_method(color_proto, "getRGB", get_rgb);
  vm.define_method(color_proto, "setRGB", set_rgb);
  vm.define_method(color_proto, "getTransform", get_transform);
  vm.define_method(color_proto, "setTransform", set_transform);
}

}  // namespace vantorel::player::avm1::builtins
