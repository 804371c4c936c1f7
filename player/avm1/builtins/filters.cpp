// flash.filters: each filter is a script object whose settings live with the object (out of
// scripts' reach) behind accessors on its class's prototype, so a setting is kept as Flash
// keeps it (colours in 24 bits, alphas in 8, angles in degrees modulo 360, blurs and strength
// up to 255, quality 0 to 15). clone() makes another of the same class with the same
// settings. A constructor run again on an object that is a filter already changes nothing.
#include <cmath>
#include <numbers>

#include "player/avm1/builtins/class_kit.h"
#include "player/avm1/builtins/filters.h"
#include "player/avm1/convert.h"

namespace vantorel::player::avm1::builtins {

namespace {

enum class Kind { Number, Blur, Strength, Quality, Alpha, Color, Angle, Bool, BevelType, ColorMatrix, List, Point, Mode, Whole };

struct Setting {
  const char* name;
  Kind kind;
  double fallback;        // numbers and booleans
  const char* text = "";  // BevelType and Mode
};

struct FilterClass {
  const char* name;
  // The constructor's arguments, in order.
  std::vector<Setting> settings;
  // The order a for-in lists them (the prototype's order).
  std::vector<const char*> listed;
};

const std::vector<FilterClass>& classes() {
  static const std::vector<FilterClass> table = {
      {"BlurFilter",
       {{"blurX", Kind::Blur, 4}, {"blurY", Kind::Blur, 4}, {"quality", Kind::Quality, 1}},
       {"blurX", "blurY", "quality"}},
      {"DropShadowFilter",
       {{"distance", Kind::Number, 4}, {"angle", Kind::Angle, 45}, {"color", Kind::Color, 0}, {"alpha", Kind::Alpha, 1},
        {"blurX", Kind::Blur, 4}, {"blurY", Kind::Blur, 4}, {"strength", Kind::Strength, 1},
        {"quality", Kind::Quality, 1}, {"inner", Kind::Bool, 0}, {"knockout", Kind::Bool, 0},
        {"hideObject", Kind::Bool, 0}},
       {"distance", "angle", "color", "alpha", "quality", "inner", "knockout", "blurX", "blurY", "strength",
        "hideObject"}},
      {"GlowFilter",
       {{"color", Kind::Color, 0xff0000}, {"alpha", Kind::Alpha, 1}, {"blurX", Kind::Blur, 6}, {"blurY", Kind::Blur, 6},
        {"strength", Kind::Strength, 2}, {"quality", Kind::Quality, 1}, {"inner", Kind::Bool, 0},
        {"knockout", Kind::Bool, 0}},
       {"color", "alpha", "quality", "inner", "knockout", "blurX", "blurY", "strength"}},
      {"BevelFilter",
       {{"distance", Kind::Number, 4}, {"angle", Kind::Angle, 45}, {"highlightColor", Kind::Color, 0xffffff},
        {"highlightAlpha", Kind::Alpha, 1}, {"shadowColor", Kind::Color, 0}, {"shadowAlpha", Kind::Alpha, 1},
        {"blurX", Kind::Blur, 4}, {"blurY", Kind::Blur, 4}, {"strength", Kind::Strength, 1},
        {"quality", Kind::Quality, 1}, {"type", Kind::BevelType, 0, "inner"}, {"knockout", Kind::Bool, 0}},
       {"distance", "angle", "highlightColor", "highlightAlpha", "shadowColor", "shadowAlpha", "quality", "strength",
        "knockout", "blurX", "blurY", "type"}},
      {"GradientGlowFilter",
       {{"distance", Kind::Number, 4}, {"angle", Kind::Angle, 45}, {"colors", Kind::List, 0}, {"alphas", Kind::List, 0},
        {"ratios", Kind::List, 0}, {"blurX", Kind::Blur, 4}, {"blurY", Kind::Blur, 4},
        {"strength", Kind::Strength, 1}, {"quality", Kind::Quality, 1}, {"type", Kind::BevelType, 0, "inner"},
        {"knockout", Kind::Bool, 0}},
       {"distance", "angle", "colors", "alphas", "ratios", "blurX", "blurY", "strength", "quality", "type",
        "knockout"}},
      {"GradientBevelFilter",
       {{"distance", Kind::Number, 4}, {"angle", Kind::Angle, 45}, {"colors", Kind::List, 0}, {"alphas", Kind::List, 0},
        {"ratios", Kind::List, 0}, {"blurX", Kind::Blur, 4}, {"blurY", Kind::Blur, 4},
        {"strength", Kind::Strength, 1}, {"quality", Kind::Quality, 1}, {"type", Kind::BevelType, 0, "inner"},
        {"knockout", Kind::Bool, 0}},
       {"distance", "angle", "colors", "alphas", "ratios", "blurX", "blurY", "strength", "quality", "type",
        "knockout"}},
      {"ColorMatrixFilter", {{"matrix", Kind::ColorMatrix, 0}}, {"matrix"}},
      {"ConvolutionFilter",
       {{"matrixX", Kind::Whole, 0}, {"matrixY", Kind::Whole, 0}, {"matrix", Kind::List, 0},
        {"divisor", Kind::Number, 1}, {"bias", Kind::Number, 0}, {"preserveAlpha", Kind::Bool, 1},
        {"clamp", Kind::Bool, 1}, {"color", Kind::Color, 0}, {"alpha", Kind::Alpha, 0}},
       {"matrixX", "matrixY", "matrix", "divisor", "bias", "preserveAlpha", "clamp", "color", "alpha"}},
      {"DisplacementMapFilter",
       {{"mapBitmap", Kind::Number, 0}, {"mapPoint", Kind::Point, 0}, {"componentX", Kind::Whole, 0},
        {"componentY", Kind::Whole, 0}, {"scaleX", Kind::Number, 0}, {"scaleY", Kind::Number, 0},
        {"mode", Kind::Mode, 0, "wrap"}, {"color", Kind::Color, 0}, {"alpha", Kind::Alpha, 0}},
       {"mapBitmap", "mapPoint", "componentX", "componentY", "scaleX", "scaleY", "mode", "color", "alpha"}},
  };
  return table;
}

constexpr const char* kClassKey = "\x01class";

Object* state_of(const Value& v) {
  Object* o = v.as_object();
  Object* s = o ? o->primitive.as_object() : nullptr;
  return s && s->own(kClassKey) ? s : nullptr;
}

const Setting* setting_of(const FilterClass& c, std::string_view name) {
  for (const Setting& s : c.settings)
    if (name == s.name) return &s;
  return nullptr;
}

const FilterClass* class_named(std::string_view name) {
  for (const FilterClass& c : classes())
    if (name == c.name) return &c;
  return nullptr;
}

const FilterClass* class_of(Object* state) {
  const Property* p = state->own(kClassKey);
  return p ? class_named(p->value.as_string()) : nullptr;
}

Value identity_matrix(Vm& vm) {
  std::vector<Value> m(20, Value(0));
  for (int i : {0, 6, 12, 18}) m[i] = Value(1);
  return Value(vm.new_array(std::move(m)));
}

// A setting as Flash keeps it. Arrays are copied: the filter never shares the script's.
Value kept_value(Vm& vm, const Setting& s, const Value& given, const Value& current) {
  switch (s.kind) {
    case Kind::Number: return Value(vm.to_number(given));
    case Kind::Whole: {
      double n = vm.to_number(given);
      return Value(std::isfinite(n) ? std::trunc(n) : 0);
    }
    case Kind::Blur:
    case Kind::Strength: {
      double n = vm.to_number(given);
      return Value(std::isnan(n) ? 0 : std::clamp(n, 0.0, 255.0));
    }
    case Kind::Quality: {
      double n = vm.to_number(given);
      return Value(std::isnan(n) ? 0 : std::clamp(std::trunc(n), 0.0, 15.0));
    }
    case Kind::Alpha: {
      double n = vm.to_number(given);
      return Value(std::isnan(n) ? 0 : std::trunc(std::clamp(n, 0.0, 1.0) * 255) / 255);
    }
    case Kind::Color: return Value(to_int32(vm.to_number(given)) & 0xffffff);
    case Kind::Angle: {
      double deg = std::fmod(vm.to_number(given), 360);
      // Flash keeps the angle as a single-precision number of radians.
      float rad = static_cast<float>(deg * std::numbers::pi / 180);
      return Value(static_cast<double>(rad));
    }
    case Kind::Bool: return Value::boolean(vm.to_boolean(given));
    case Kind::BevelType: {
      std::string t = given.is_string() ? given.as_string() : "";
      return Value(t == "inner" || t == "outer" ? t : std::string("full"));
    }
    case Kind::Mode: {
      std::string t = given.is_string() ? given.as_string() : "";
      for (const char* m : {"wrap", "clamp", "ignore", "color"})
        if (t == m) return Value(t);
      return current.is_undefined() ? Value("wrap") : current;
    }
    case Kind::ColorMatrix: {
      Object* list = given.as_object();
      if (!list) return current.is_undefined() ? identity_matrix(vm) : current;
      std::vector<Value> m(20, Value(std::nan("")));
      if (list->kind() == Object::Kind::Array) {
        auto& e = static_cast<ArrayObject*>(list)->elements;
        for (size_t i = 0; i < 20 && i < e.size(); ++i) m[i] = Value(vm.to_number(e[i]));
      }
      return Value(vm.new_array(std::move(m)));
    }
    case Kind::List: {
      Object* list = given.as_object();
      if (!list || list->kind() != Object::Kind::Array) return current.is_undefined() ? Value(vm.new_array()) : current;
      std::vector<Value> out;
      for (const Value& v : static_cast<ArrayObject*>(list)->elements) out.push_back(Value(vm.to_number(v)));
      return Value(vm.new_array(std::move(out)));
    }
    case Kind::Point: {
      if (!given.as_object()) return current.is_undefined() ? make_filter_point(vm, 0, 0) : current;
      return make_filter_point(vm, vm.to_number(vm.get_member(given, "x")), vm.to_number(vm.get_member(given, "y")));
    }
  }
  return Value();
}

Value default_value(Vm& vm, const Setting& s) {
  switch (s.kind) {
    case Kind::Bool: return Value::boolean(s.fallback != 0);
    case Kind::BevelType:
    case Kind::Mode: return Value(s.text);
    case Kind::Angle: return kept_value(vm, s, Value(s.fallback), Value());
    case Kind::ColorMatrix:
    case Kind::List:
    case Kind::Point: return kept_value(vm, s, Value(), Value());
    default: return Value(s.fallback);
  }
}

// What a getter gives: arrays and points as copies, angles in degrees.
Value shown_value(Vm& vm, const Setting& s, const Value& v) {
  switch (s.kind) {
    case Kind::Angle: return Value(v.as_number() * 180 / std::numbers::pi);
    case Kind::ColorMatrix:
    case Kind::List: {
      Object* a = v.as_object();
      if (!a || a->kind() != Object::Kind::Array) return v;
      return Value(vm.new_array(static_cast<ArrayObject*>(a)->elements));
    }
    case Kind::Point:
      return make_filter_point(vm, vm.to_number(vm.get_member(v, "x")), vm.to_number(vm.get_member(v, "y")));
    default: return v;
  }
}

// The accessor natives find their setting by the name kept on the function.
Value getter(Vm& vm, const CallInfo& call) {
  Object* state = state_of(call.this_value);
  if (!state || !call.callee) return Value();
  const FilterClass* c = class_of(state);
  std::string name = call.callee->primitive.is_string() ? call.callee->primitive.as_string() : "";
  const Setting* s = c ? setting_of(*c, name) : nullptr;
  if (!s) return Value();
  const Property* p = state->own(name);
  return p ? shown_value(vm, *s, p->value) : Value();
}

Value setter(Vm& vm, const CallInfo& call) {
  Object* state = state_of(call.this_value);
  if (!state || !call.callee) return Value();
  const FilterClass* c = class_of(state);
  std::string name = call.callee->primitive.is_string() ? call.callee->primitive.as_string() : "";
  const Setting* s = c ? setting_of(*c, name) : nullptr;
  if (!s) return Value();
  Property* p = state->own(name);
  Value current = p ? p->value : Value();
  state->put(name, name, kept_value(vm, *s, call.arg(0), current));
  return Value();
}

void fill(Vm& vm, Object* self, const FilterClass& c, std::span<const Value> args) {
  Object* state = vm.new_object(nullptr);
  state->put(kClassKey, kClassKey, Value(c.name));
  for (size_t i = 0; i < c.settings.size(); ++i) {
    const Setting& s = c.settings[i];
    Value v = i < args.size() && !args[i].is_undefined() ? kept_value(vm, s, args[i], default_value(vm, s))
                                                          : default_value(vm, s);
    state->put(s.name, s.name, v);
  }
  self->primitive = Value(state);
}

Value filter_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self || !call.callee) return Value();
  const FilterClass* c = class_named(call.callee->primitive.is_string() ? call.callee->primitive.as_string() : "");
  if (!c) return Value();
  if (state_of(call.this_value)) {
    // Built already: the arguments are still read (a valueOf runs), and change nothing.
    for (size_t i = 0; i < call.args.size() && i < c->settings.size(); ++i) {
      Kind k = c->settings[i].kind;
      if (k != Kind::Point && k != Kind::ColorMatrix && k != Kind::List) vm.to_number(call.args[i]);
    }
    return Value();
  }
  fill(vm, self, *c, call.args);
  return call.this_value;
}

Value filter_clone(Vm& vm, const CallInfo& call) {
  Object* state = state_of(call.this_value);
  Object* self = call.this_value.as_object();
  if (!state || !self) return Value();
  Object* copy = vm.new_object(self->proto());
  Object* copied = vm.new_object(nullptr);
  for (const Property& p : state->properties()) {
    Value v = p.value;
    if (Object* a = v.as_object(); a && a->kind() == Object::Kind::Array)
      v = Value(vm.new_array(static_cast<ArrayObject*>(a)->elements));
    copied->put(p.key, p.name, v);
  }
  copy->primitive = Value(copied);
  return Value(copy);
}

}  // namespace

Value make_filter_point(Vm& vm, double x, double y) {
  Value point = vm.get(flash_package(vm, "geom"), "Point");
  Value args[2] = {Value(x), Value(y)};
  if (point.as_object()) return vm.construct(point, args);
  Object* o = vm.new_object();
  vm.set(o, "x", args[0]);
  vm.set(o, "y", args[1]);
  return Value(o);
}

// A clip's filters: what a script gave it, kept as copies (reading gives copies again, so
// changing one changes the clip only when the list is assigned back). They stay with the
// script: the stage draws the filters the movie placed.
static Value clip_filters(Vm& vm, const CallInfo& call) {
  ClipObject* clip = vm.as_clip(call.this_value);
  if (!clip) return Value();
  std::vector<Value> out;
  if (Object* kept = clip->primitive.as_object(); kept && kept->kind() == Object::Kind::Array)
    for (const Value& f : static_cast<ArrayObject*>(kept)->elements) out.push_back(filter_clone(vm, CallInfo{f, {}, nullptr, false}));
  return Value(vm.new_array(std::move(out)));
}

static Value set_clip_filters(Vm& vm, const CallInfo& call) {
  ClipObject* clip = vm.as_clip(call.this_value);
  Object* list = call.arg(0).as_object();
  if (!clip || !list || list->kind() != Object::Kind::Array) return Value();
  std::vector<Value> kept;
  for (const Value& f : static_cast<ArrayObject*>(list)->elements)
    if (state_of(f)) kept.push_back(filter_clone(vm, CallInfo{f, {}, nullptr, false}));
  clip->primitive = Value(vm.new_array(std::move(kept)));
  return Value();
}

void install_filters(Vm& vm) {
  if (vm.version() >= 8 && vm.clip_proto)
    define_accessor(vm, vm.clip_proto, "filters", clip_filters, set_clip_filters);
  Object* package = flash_package(vm, "filters");
  Object* base = make_class(vm, package, "BitmapFilter", plain_ctor);
  vm.define_method(base, "clone", return_undefined, 0);
  for (const FilterClass& c : classes()) {
    FunctionObject* ctor = nullptr;
    Object* proto = make_class(vm, package, c.name, filter_ctor, &ctor);
    ctor->primitive = Value(c.name);
    proto->set_proto(base);
    vm.define_method(proto, "clone", filter_clone, 0);
    for (size_t i = c.listed.size(); i-- > 0;) {
      const char* name = c.listed[i];
      define_accessor(vm, proto, name, getter, setter, 0);
      Property* p = proto->own(vm.key(name));
      p->getter->primitive = Value(name);
      p->setter->primitive = Value(name);
    }
  }
}

}  // namespace vantorel::player::avm1::builtins
