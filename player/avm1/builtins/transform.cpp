// flash.geom.Transform and MovieClip.transform: a clip's matrix and colour transform read
// and set through the stage, as Matrix and ColorTransform objects (copies: changing one
// changes the clip only when it is assigned back), and where the clip lands on the stage.
#include <cmath>
#include <cstdint>

#include "player/avm1/builtins/class_kit.h"
#include "player/avm1/builtins/geom.h"
#include "player/avm1/geom_host.h"

namespace vantorel::player::avm1::builtins {

namespace {

// The clip a Transform is of, while it is on the stage.
ClipObject* clip_of(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  ClipObject* clip = self ? vm.as_clip(self->primitive) : nullptr;
  if (!clip || !vm.host() || !vm.host()->exists(clip->id)) return nullptr;
  return clip;
}

GeomHost* geom(Vm& vm) { return vm.host() ? vm.host()->geom() : nullptr; }

Value transform_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!call.construct || !self) return Value();
  // A Transform is always of a clip: without one, new gives undefined.
  if (!vm.as_clip(call.arg(0))) {
    vm.refuse_construction();
    return Value();
  }
  self->primitive = call.arg(0);
  return call.this_value;
}

Affine affine(const ClipMatrix& m) { return {m.a, m.b, m.c, m.d, m.tx, m.ty}; }

Value get_matrix(Vm& vm, const CallInfo& call) {
  ClipObject* clip = clip_of(vm, call);
  GeomHost* g = geom(vm);
  auto m = clip && g ? g->matrix(clip->id) : std::nullopt;
  return m ? make_matrix(vm, affine(*m)) : Value();
}

Value set_matrix(Vm& vm, const CallInfo& call) {
  ClipObject* clip = clip_of(vm, call);
  GeomHost* g = geom(vm);
  if (!clip || !g || !call.arg(0).as_object()) return Value();
  Affine a = read_matrix(vm, call.arg(0));
  g->set_matrix(clip->id, {a.a, a.b, a.c, a.d, a.tx, a.ty});
  return Value();
}

Value get_concatenated_matrix(Vm& vm, const CallInfo& call) {
  ClipObject* clip = clip_of(vm, call);
  GeomHost* g = geom(vm);
  auto m = clip && g ? g->concatenated_matrix(clip->id) : std::nullopt;
  return m ? make_matrix(vm, affine(*m)) : Value();
}

ColorValues values_of(const ClipColor& c) {
  ColorValues v;
  const double mult[] = {c.ra, c.ga, c.ba, c.aa}, add[] = {c.rb, c.gb, c.bb, c.ab};
  for (int i = 0; i < 4; ++i) v.mult[i] = mult[i] / 100, v.add[i] = add[i];
  return v;
}

Value get_color(Vm& vm, const CallInfo& call) {
  ClipObject* clip = clip_of(vm, call);
  if (!clip) return Value();
  return make_color(vm, values_of(vm.host()->color_transform(clip->id)));
}

Value set_color(Vm& vm, const CallInfo& call) {
  ClipObject* clip = clip_of(vm, call);
  // Only a ColorTransform is taken; another object leaves the colours as they are.
  Object* kind = vm.get(flash_package(vm, "geom"), "ColorTransform").as_object();
  if (!clip || !call.arg(0).as_object() || !vm.instance_of(call.arg(0), kind)) return Value();
  ColorValues v = read_color(vm, call.arg(0));
  ClipColor c{v.mult[0] * 100, v.mult[1] * 100, v.mult[2] * 100, v.mult[3] * 100,
              v.add[0],        v.add[1],        v.add[2],        v.add[3]};
  vm.host()->set_color_transform(clip->id, c);
  return Value();
}

// The colour transforms from the clip up to the root, applied in turn. Flash keeps each
// offset of the running total in 16 bits, rounded down: a large one wraps around.
Value get_concatenated_color(Vm& vm, const CallInfo& call) {
  ClipObject* clip = clip_of(vm, call);
  if (!clip) return Value();
  StageHost* host = vm.host();
  ColorValues total;
  int guard = 0;
  for (ClipId id = clip->id; id && guard < 10000; id = host->parent(id), ++guard) {
    ColorValues p = values_of(host->color_transform(id));
    for (int i = 0; i < 4; ++i) {
      double add = std::floor(p.mult[i] * total.add[i] + p.add[i]);
      total.add[i] = std::isfinite(add) ? static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(std::fmod(add, 65536.0)))) : 0;
      total.mult[i] *= p.mult[i];
    }
  }
  return make_color(vm, total);
}

Value get_pixel_bounds(Vm& vm, const CallInfo& call) {
  ClipObject* clip = clip_of(vm, call);
  GeomHost* g = geom(vm);
  auto b = clip && g ? g->pixel_bounds(clip->id) : std::nullopt;
  if (!b) return Value();
  Object* geom_package = flash_package(vm, "geom");
  Value args[4] = {Value(b->x0), Value(b->y0), Value(b->x1 - b->x0), Value(b->y1 - b->y0)};
  return vm.construct(vm.get(geom_package, "Rectangle"), args);
}

Value transform_of_clip(Vm& vm, const CallInfo& call) {
  if (!vm.as_clip(call.this_value)) return Value();
  Value arg = call.this_value;
  return vm.construct(vm.get(flash_package(vm, "geom"), "Transform"), std::span<const Value>(&arg, 1));
}

// Assigning a Transform to a clip gives it that Transform's matrix and colours.
Value set_transform_of_clip(Vm& vm, const CallInfo& call) {
  if (!vm.as_clip(call.this_value) || !call.arg(0).as_object()) return Value();
  Value mine = transform_of_clip(vm, call);
  Value m = vm.get_member(call.arg(0), "matrix");
  if (m.as_object()) vm.set_member(mine, "matrix", m);
  Value c = vm.get_member(call.arg(0), "colorTransform");
  if (c.as_object()) vm.set_member(mine, "colorTransform", c);
  return Value();
}

}  // namespace

void install_transform(Vm& vm) {
  Object* proto = make_class(vm, flash_package(vm, "geom"), "Transform", transform_ctor);
  define_accessor(vm, proto, "matrix", get_matrix, set_matrix);
  define_accessor(vm, proto, "concatenatedMatrix", get_concatenated_matrix, nullptr);
  define_accessor(vm, proto, "colorTransform", get_color, set_color);
  define_accessor(vm, proto, "concatenatedColorTransform", get_concatenated_color, nullptr);
  define_accessor(vm, proto, "pixelBounds", get_pixel_bounds, nullptr);
  if (!vm.clip_proto) return;
  if (vm.version() >= 8) {
    define_accessor(vm, vm.clip_proto, "transform", transform_of_clip, set_transform_of_clip);
  } else if (vm.version() >= 6) {
    // Older movies find the name there (hasOwnProperty says so) but nothing behind it.
    vm.define(vm.clip_proto, "transform", Value());
  }
}

}  // namespace vantorel::player::avm1::builtins
