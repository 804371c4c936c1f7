// flash.filters: each filter is a script object whose settings live with the object (out of
// scripts' reach) behind accessors on its class's prototype, so a setting is kept as Flash
// keeps it (colours in 24 bits, alphas in 8, angles in degrees modulo 360, blurs and strength
// up to 255, quality 0 to 15). clone() makes another of the same class with the same
// settings. A constructor run again on an object that is a filter already changes nothing.
#include <cmath>
#include <numbers>

#include "player/avm1/builtins/class_kit.h"
#include "player/avm1/builtins/bitmap_data.h"
#include "player/avm1/builtins/filters.h"
#include "player/avm1/convert.h"
#include "player/avm1/geom_host.h"

namespace vantorel::player::avm1::builtins {

namespace {

// A convolution matrix given as something with a length takes at most this many entries.
constexpr double kMaxMatrixEntries = 65536;

enum class Kind { Object, Number, Blur, Strength, Quality, Alpha, Color, Angle, Bool, BevelType, ColorMatrix, List, Point, Mode, Whole, Side, Matrix, Scale };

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
  // The prototype's order (a for-in lists them the other way round).
  std::vector<const char*> listed;
};

const std::vector<FilterClass>& classes() {
  // The gradient glow and the gradient bevel take the same settings.
  static const FilterClass gradient = {
      "",
       {{"distance", Kind::Number, 4}, {"angle", Kind::Angle, 45}, {"colors", Kind::List, 0}, {"alphas", Kind::List, 0},
        {"ratios", Kind::List, 0}, {"blurX", Kind::Blur, 4}, {"blurY", Kind::Blur, 4},
        {"strength", Kind::Strength, 1}, {"quality", Kind::Quality, 1}, {"type", Kind::BevelType, 0, "inner"},
        {"knockout", Kind::Bool, 0}},
       {"distance", "angle", "colors", "alphas", "ratios", "blurX", "blurY", "quality", "strength", "knockout",
        "type"}};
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
      {"GradientGlowFilter", gradient.settings, gradient.listed},
      {"GradientBevelFilter", gradient.settings, gradient.listed},
      {"ColorMatrixFilter", {{"matrix", Kind::ColorMatrix, 0}}, {"matrix"}},
      {"ConvolutionFilter",
       {{"matrixX", Kind::Side, 0}, {"matrixY", Kind::Side, 0}, {"matrix", Kind::Matrix, 0},
        {"divisor", Kind::Number, 1}, {"bias", Kind::Number, 0}, {"preserveAlpha", Kind::Bool, 1},
        {"clamp", Kind::Bool, 1}, {"color", Kind::Color, 0}, {"alpha", Kind::Alpha, 0}},
       {"matrixX", "matrixY", "matrix", "divisor", "bias", "preserveAlpha", "clamp", "color", "alpha"}},
      {"DisplacementMapFilter",
       {{"mapBitmap", Kind::Object, 0}, {"mapPoint", Kind::Point, 0}, {"componentX", Kind::Whole, 0},
        {"componentY", Kind::Whole, 0}, {"scaleX", Kind::Scale, 0}, {"scaleY", Kind::Scale, 0},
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
    // A BitmapData, kept as given; anything else leaves the one kept.
    case Kind::Object: return bitmap_of(given) ? given : current;
    case Kind::Scale: {
      double n = vm.to_number(given);
      return Value(std::isnan(n) ? 0 : std::clamp(n, -65535.0, 65535.0));
    }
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
      // Kept in radians, from degrees modulo 360.
      double deg = std::fmod(vm.to_number(given), 360);
      return Value(deg * std::numbers::pi / 180);
    }
    // A convolution matrix's sides: whole numbers from 0 to 15.
    case Kind::Side: {
      double n = vm.to_number(given);
      return Value(std::isnan(n) ? 0 : std::clamp(std::trunc(n), 0.0, 15.0));
    }
    // A convolution matrix takes anything with a length (a string too), each entry a number and
    // NaN for null, undefined and what does not convert; see settle() for its size.
    case Kind::Matrix: {
      double length = given.is_nullish() ? 0 : vm.to_number(vm.get_member(given, "length"));
      size_t n = std::isfinite(length) && length > 0 ? static_cast<size_t>(std::min(length, kMaxMatrixEntries)) : 0;
      std::vector<Value> m;
      m.reserve(n);
      for (size_t i = 0; i < n; ++i) {
        Value e = vm.get_member(given, std::to_string(i));
        m.push_back(Value(e.is_nullish() ? std::nan("") : vm.to_number(e)));
      }
      return Value(vm.new_array(std::move(m)));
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
      return Value("wrap");
    }
    // Nothing keeps the matrix; anything but an array makes it all NaN, as do the entries an
    // array lacks and its null or undefined ones.
    case Kind::ColorMatrix: {
      if (given.is_nullish()) return current.is_undefined() ? identity_matrix(vm) : current;
      std::vector<Value> m(20, Value(std::nan("")));
      Object* list = given.as_object();
      if (list && list->kind() == Object::Kind::Array) {
        auto& e = static_cast<ArrayObject*>(list)->elements;
        for (size_t i = 0; i < 20 && i < e.size(); ++i)
          if (!e[i].is_nullish()) m[i] = Value(vm.to_number(e[i]));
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
    // A point of whole numbers; anything but an object, or a coordinate that is no finite
    // number, is the origin.
    case Kind::Point: {
      if (!given.as_object()) return make_filter_point(vm, 0, 0);
      double x = vm.to_number(vm.get_member(given, "x")), y = vm.to_number(vm.get_member(given, "y"));
      if (!std::isfinite(x) || !std::isfinite(y)) return make_filter_point(vm, 0, 0);
      return make_filter_point(vm, std::trunc(x), std::trunc(y));
    }
  }
  return Value();
}

constexpr double kDefaultAngleRadians = 0.785398163;

Value default_value(Vm& vm, const Setting& s) {
  switch (s.kind) {
    case Kind::Bool: return Value::boolean(s.fallback != 0);
    case Kind::BevelType:
    case Kind::Mode: return Value(s.text);
    case Kind::Object: return Value();
    // A new filter's angle is Flash's own 45 degrees, a rounded number of radians.
    case Kind::Angle: return Value(kDefaultAngleRadians);
    case Kind::ColorMatrix:
    case Kind::List:
    case Kind::Matrix:
    case Kind::Point: return kept_value(vm, s, Value(), Value());
    default: return Value(s.fallback);
  }
}

// What a getter gives: arrays and points as copies, angles in degrees.
Value shown_value(Vm& vm, const Setting& s, const Value& v) {
  switch (s.kind) {
    case Kind::Angle: return Value(v.as_number() * 180 / std::numbers::pi);
    case Kind::ColorMatrix:
    case Kind::List:
    case Kind::Matrix: {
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
struct Access {
  Object* state = nullptr;
  const Setting* setting = nullptr;
  std::string name;
};

Access access_of(const CallInfo& call) {
  Access a;
  a.state = state_of(call.this_value);
  if (!a.state || !call.callee) return {};
  const FilterClass* c = class_of(a.state);
  a.name = call.callee->primitive.is_string() ? call.callee->primitive.as_string() : "";
  a.setting = c ? setting_of(*c, a.name) : nullptr;
  return a.setting ? a : Access{};
}

Value getter(Vm& vm, const CallInfo& call) {
  Access a = access_of(call);
  if (!a.setting) return Value();
  const Property* p = a.state->own(a.name);
  return p ? shown_value(vm, *a.setting, p->value) : Value();
}

// A convolution matrix grows, with zeros, to matrixX times matrixY entries whenever a side or
// the matrix is set; a longer one keeps its extra entries.
void settle(Vm& vm, Object* state) {
  const Property* x = state->own("matrixX");
  const Property* y = state->own("matrixY");
  Property* m = state->own("matrix");
  if (!x || !y || !m) return;
  Object* a = m->value.as_object();
  if (!a || a->kind() != Object::Kind::Array) return;
  auto& e = static_cast<ArrayObject*>(a)->elements;
  const size_t want = static_cast<size_t>(x->value.as_number() * y->value.as_number());
  if (e.size() < want) {
    vm.charge((want - e.size()) * sizeof(Value));
    e.resize(want, Value(0.0));
  }
}

// A gradient filter's colours, alphas and ratios show as many entries as it has colours, at
// most 16. Alphas and ratios live in 16 places each that keep what was set even while fewer
// colours show them. Setting the colours sets how many show; alphas fill the places up to the
// colours' number (those not given opaque); ratios fill theirs and, when fewer, cut the
// number shown. Anything with a length gives entries (null and undefined change nothing):
// colours in 24 bits, alphas from 0 to 1 in 255ths, ratios whole from 0 to 255.
void set_gradient_list(Vm& vm, Object* state, const std::string& name, const Value& given) {
  constexpr size_t kPlaces = 16;
  if (given.is_nullish()) return;
  auto array = [&](const std::string& n, bool kept) -> std::vector<Value>& {
    Property* p = state->own(n);
    Object* a = p ? p->value.as_object() : nullptr;
    if (!a || a->kind() != Object::Kind::Array) {
      state->put(n, n, Value(vm.new_array()));
      a = state->own(n)->value.as_object();
    }
    auto& e = static_cast<ArrayObject*>(a)->elements;
    if (kept) e.resize(kPlaces, Value(0.0));
    return e;
  };
  auto places = [&](const char* n) -> std::vector<Value>& {
    const std::string key = std::string(n) + " kept";
    if (!state->own(key)) {
      std::vector<Value> seed = array(n, false);
      array(key, true) = std::move(seed);
    }
    return array(key, true);
  };
  std::vector<Value>&alpha_places = places("alphas"), &ratio_places = places("ratios");
  std::vector<Value>& colors = array("colors", false);
  double length = vm.to_number(vm.get_member(given, "length"));
  size_t n = std::isfinite(length) && length > 0 ? static_cast<size_t>(std::min(length, double(kPlaces))) : 0;
  std::vector<Value> entries;
  for (size_t i = 0; i < n; ++i) {
    double v = vm.to_number(vm.get_member(given, std::to_string(i)));
    if (name == "colors") v = std::isfinite(v) ? to_int32(v) & 0xffffff : 0;
    if (name == "alphas") v = std::isnan(v) ? 0 : std::round(std::clamp(v, 0.0, 1.0) * 255) / 255;
    if (name == "ratios") v = std::isnan(v) ? 0 : std::clamp(std::trunc(v), 0.0, 255.0);
    entries.push_back(Value(v));
  }
  size_t shown = std::min(colors.size(), kPlaces);
  if (name == "colors") {
    colors = std::move(entries);
    shown = n;
  } else if (name == "alphas") {
    for (size_t i = 0; i < shown; ++i) alpha_places[i] = i < n ? entries[i] : Value(1.0);
  } else {
    for (size_t i = 0; i < std::min(n, shown); ++i) ratio_places[i] = entries[i];
    shown = std::min(n, shown);
  }
  array("colors", false).resize(shown, Value(0.0));
  array("alphas", false).assign(alpha_places.begin(), alpha_places.begin() + static_cast<long>(shown));
  array("ratios", false).assign(ratio_places.begin(), ratio_places.begin() + static_cast<long>(shown));
}

Value setter(Vm& vm, const CallInfo& call) {
  Access a = access_of(call);
  if (!a.setting) return Value();
  if (a.setting->kind == Kind::List) {
    set_gradient_list(vm, a.state, a.name, call.arg(0));
    return Value();
  }
  Property* p = a.state->own(a.name);
  Value current = p ? p->value : Value();
  a.state->put(a.name, a.name, kept_value(vm, *a.setting, call.arg(0), current));
  settle(vm, a.state);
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
  settle(vm, state);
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
      if (k != Kind::Object && k != Kind::Point && k != Kind::ColorMatrix && k != Kind::List && k != Kind::Matrix) vm.to_number(call.args[i]);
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

namespace {

struct KindName {
  ClipFilter::Kind kind;
  const char* name;
};
constexpr KindName kKindNames[] = {
    {ClipFilter::Kind::Blur, "BlurFilter"},           {ClipFilter::Kind::DropShadow, "DropShadowFilter"},
    {ClipFilter::Kind::Glow, "GlowFilter"},           {ClipFilter::Kind::Bevel, "BevelFilter"},
    {ClipFilter::Kind::GradientGlow, "GradientGlowFilter"}, {ClipFilter::Kind::GradientBevel, "GradientBevelFilter"},
    {ClipFilter::Kind::ColorMatrix, "ColorMatrixFilter"},   {ClipFilter::Kind::Convolution, "ConvolutionFilter"},
};

std::vector<double> numbers_of(const Value& v) {
  std::vector<double> out;
  if (Object* a = v.as_object(); a && a->kind() == Object::Kind::Array)
    for (const Value& e : static_cast<ArrayObject*>(a)->elements) out.push_back(e.is_number() ? e.as_number() : 0);
  return out;
}

Value array_of(Vm& vm, const std::vector<double>& list) {
  std::vector<Value> out(list.begin(), list.end());
  return Value(vm.new_array(std::move(out)));
}

// A filter object's settings for the stage; nullopt for one the stage does not draw.
std::optional<ClipFilter> clip_filter_of(Object* state) {
  const Property* cls = state->own(kClassKey);
  if (!cls) return std::nullopt;
  ClipFilter f;
  bool known = false;
  for (const KindName& k : kKindNames)
    if (cls->value.as_string() == k.name) f.kind = k.kind, known = true;
  if (!known) return std::nullopt;
  auto num = [&](const char* n, double fallback) {
    const Property* p = state->own(n);
    return p && p->value.is_number() ? p->value.as_number() : fallback;
  };
  auto flag = [&](const char* n, bool fallback) {
    const Property* p = state->own(n);
    return p && p->value.is_boolean() ? p->value.as_boolean() : fallback;
  };
  f.blur_x = num("blurX", 0), f.blur_y = num("blurY", 0), f.quality = static_cast<int>(num("quality", 1));
  f.distance = num("distance", 0), f.angle = num("angle", 0) * 180 / std::numbers::pi, f.strength = num("strength", 1);
  bool bevel = f.kind == ClipFilter::Kind::Bevel;
  f.color = static_cast<uint32_t>(num(bevel ? "shadowColor" : "color", 0));
  f.alpha = num(bevel ? "shadowAlpha" : "alpha", 1);
  f.highlight = static_cast<uint32_t>(num("highlightColor", 0)), f.highlight_alpha = num("highlightAlpha", 1);
  f.inner = flag("inner", false), f.knockout = flag("knockout", false), f.hide_object = flag("hideObject", false);
  if (const Property* p = state->own("type"); p && p->value.is_string()) f.type = p->value.as_string();
  if (const Property* p = state->own("colors")) {
    for (double c : numbers_of(p->value)) f.colors.push_back(static_cast<uint32_t>(to_int32(c)) & 0xffffff);
  }
  if (const Property* p = state->own("alphas")) f.alphas = numbers_of(p->value);
  if (const Property* p = state->own("ratios")) f.ratios = numbers_of(p->value);
  if (const Property* p = state->own("matrix")) f.matrix = numbers_of(p->value);
  f.matrix_x = static_cast<int>(num("matrixX", 0)), f.matrix_y = static_cast<int>(num("matrixY", 0));
  f.divisor = num("divisor", 1), f.bias = num("bias", 0);
  f.preserve_alpha = flag("preserveAlpha", true), f.clamp = flag("clamp", true);
  return f;
}

// A filter object of the stage's filter, made by its class's constructor.
Value filter_object_of(Vm& vm, const ClipFilter& f) {
  const char* name = "BlurFilter";
  for (const KindName& k : kKindNames)
    if (k.kind == f.kind) name = k.name;
  Value ctor = vm.get(flash_package(vm, "filters"), name);
  std::vector<Value> args;
  switch (f.kind) {
    case ClipFilter::Kind::Blur: args = {f.blur_x, f.blur_y, f.quality}; break;
    case ClipFilter::Kind::DropShadow:
      args = {f.distance, f.angle, double(f.color), f.alpha, f.blur_x, f.blur_y, f.strength, f.quality,
              Value::boolean(f.inner), Value::boolean(f.knockout), Value::boolean(f.hide_object)};
      break;
    case ClipFilter::Kind::Glow:
      args = {double(f.color), f.alpha, f.blur_x, f.blur_y, f.strength, f.quality, Value::boolean(f.inner),
              Value::boolean(f.knockout)};
      break;
    case ClipFilter::Kind::Bevel:
      args = {f.distance, f.angle, double(f.highlight), f.highlight_alpha, double(f.color), f.alpha, f.blur_x,
              f.blur_y, f.strength, f.quality, Value(f.type), Value::boolean(f.knockout)};
      break;
    case ClipFilter::Kind::GradientGlow:
    case ClipFilter::Kind::GradientBevel: {
      std::vector<double> colors(f.colors.begin(), f.colors.end());
      args = {f.distance, f.angle, array_of(vm, colors), array_of(vm, f.alphas), array_of(vm, f.ratios), f.blur_x,
              f.blur_y, f.strength, f.quality, Value(f.type), Value::boolean(f.knockout)};
      break;
    }
    case ClipFilter::Kind::ColorMatrix: args = {array_of(vm, f.matrix)}; break;
    case ClipFilter::Kind::Convolution:
      args = {f.matrix_x, f.matrix_y, array_of(vm, f.matrix), f.divisor, f.bias, Value::boolean(f.preserve_alpha),
              Value::boolean(f.clamp), double(f.color), f.alpha};
      break;
  }
  return vm.construct(ctor, args);
}

GeomHost* geom_of(Vm& vm) { return vm.host() ? vm.host()->geom() : nullptr; }

// A clip's filters: what a script gave it, kept as copies (reading gives copies again, so
// changing one changes the clip only when the list is assigned back), else what the movie
// placed it with. What a script gives is drawn as far as the stage draws it.
Value clip_filters(Vm& vm, const CallInfo& call) {
  ClipObject* clip = vm.as_clip(call.this_value);
  if (!clip) return Value();
  std::vector<Value> out;
  if (Object* kept = clip->primitive.as_object(); kept && kept->kind() == Object::Kind::Array) {
    for (const Value& f : static_cast<ArrayObject*>(kept)->elements) out.push_back(filter_clone(vm, CallInfo{f, {}, nullptr, false}));
  } else if (GeomHost* g = geom_of(vm); g && vm.host()->exists(clip->id)) {
    for (const ClipFilter& f : g->filters(clip->id)) out.push_back(filter_object_of(vm, f));
  }
  return Value(vm.new_array(std::move(out)));
}

Value set_clip_filters(Vm& vm, const CallInfo& call) {
  ClipObject* clip = vm.as_clip(call.this_value);
  Object* list = call.arg(0).as_object();
  if (!clip || !list || list->kind() != Object::Kind::Array) return Value();
  std::vector<Value> kept;
  std::vector<ClipFilter> drawn;
  for (const Value& f : static_cast<ArrayObject*>(list)->elements) {
    Object* state = state_of(f);
    if (!state) continue;
    kept.push_back(filter_clone(vm, CallInfo{f, {}, nullptr, false}));
    if (auto c = clip_filter_of(state)) drawn.push_back(std::move(*c));
  }
  clip->primitive = Value(vm.new_array(std::move(kept)));
  if (GeomHost* g = geom_of(vm); g && vm.host()->exists(clip->id)) g->set_filters(clip->id, drawn);
  return Value();
}

}  // namespace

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
    // A for-in lists clone first, then the settings from the last.
    for (size_t i = 0; i < c.listed.size(); ++i) {
      const char* name = c.listed[i];
      define_accessor(vm, proto, name, getter, setter, 0);
      Property* p = proto->own(vm.key(name));
      p->getter->primitive = Value(name);
      p->setter->primitive = Value(name);
    }
    vm.define_method(proto, "clone", filter_clone, 0);
  }
}

}  // namespace vantorel::player::avm1::builtins
