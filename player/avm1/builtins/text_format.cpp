// TextFormat: a bag of optional character and paragraph formats. Each member reads null
// until set; setting one converts the value as Flash keeps it (whole numbers for sizes and
// margins, a string for names, one of four words for the alignment).
#include "player/avm1/builtins/text_format.h"

#include <cmath>
#include <utility>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/convert.h"
#include "player/avm1/strings.h"
#include "player/base/ascii.h"

namespace vantorel::player::avm1::builtins {

TextFormatObject* as_text_format(const Value& v) { return dynamic_cast<TextFormatObject*>(v.as_object()); }

namespace {

using Text = std::optional<std::string> FieldFormat::*;
using Number = std::optional<double> FieldFormat::*;
using Flag = std::optional<bool> FieldFormat::*;

struct Member {
  const char* name;
  enum Kind { TextKind, WholeKind, NumberKind, FlagKind, ColorKind, AlignKind, TabsKind, DisplayKind } kind;
  Text text = nullptr;
  Number number = nullptr;
  Flag flag = nullptr;
};

// In the order a for-in loop shows them.
const Member kMembers[] = {
    {"font", Member::TextKind, &FieldFormat::font},
    {"size", Member::WholeKind, nullptr, &FieldFormat::size},
    {"color", Member::ColorKind},
    {"url", Member::TextKind, &FieldFormat::url},
    {"target", Member::TextKind, &FieldFormat::target},
    {"bold", Member::FlagKind, nullptr, nullptr, &FieldFormat::bold},
    {"italic", Member::FlagKind, nullptr, nullptr, &FieldFormat::italic},
    {"underline", Member::FlagKind, nullptr, nullptr, &FieldFormat::underline},
    {"align", Member::AlignKind},
    {"leftMargin", Member::WholeKind, nullptr, &FieldFormat::left_margin},
    {"rightMargin", Member::WholeKind, nullptr, &FieldFormat::right_margin},
    {"indent", Member::WholeKind, nullptr, &FieldFormat::indent},
    {"leading", Member::WholeKind, nullptr, &FieldFormat::leading},
    {"blockIndent", Member::WholeKind, nullptr, &FieldFormat::block_indent},
    {"tabStops", Member::TabsKind},
    {"bullet", Member::FlagKind, nullptr, nullptr, &FieldFormat::bullet},
    {"kerning", Member::FlagKind, nullptr, nullptr, &FieldFormat::kerning},
    {"letterSpacing", Member::NumberKind, nullptr, &FieldFormat::letter_spacing},
    {"display", Member::DisplayKind},
};
constexpr size_t kMemberCount = sizeof(kMembers) / sizeof(kMembers[0]);
constexpr size_t kMaxTabStops = 1024;

// A whole number as Flash makes one of what it is given: Flash 8 rounds to the nearest (a
// half to the even one), earlier players cut the fraction off; modulo 2^32.
// What does not fit becomes -2^31, as the processor's conversion gives it; so does NaN to
// Flash 8, where earlier players make it 0.
double whole(const Vm& vm, double n) {
  if (std::isnan(n) && vm.version() < 8) return 0;
  n = vm.version() >= 8 ? std::nearbyint(n) : std::trunc(n);
  if (!(n >= -2147483648.0 && n < 2147483648.0)) return -2147483648.0;
  return n;
}

// Which members take no negative value (NaN counts as 0): to Flash 8 the margins; to earlier
// movies the paragraph's spacings too, though their constructor takes any.
bool at_least_0(const Vm& vm, const Member& m, bool constructing) {
  const bool margin = m.number == &FieldFormat::left_margin || m.number == &FieldFormat::right_margin;
  if (vm.version() >= 8) return margin;
  return !constructing && (margin || m.number == &FieldFormat::indent || m.number == &FieldFormat::leading ||
                           m.number == &FieldFormat::block_indent);
}

// A font name keeps its first 64 characters.
std::string font_name(const std::string& s) {
  const std::vector<uint32_t> cps = decode_utf8(s);
  return cps.size() <= 64 ? s : encode_utf8(cps, 0, 64);
}

Value read(Vm& vm, const FieldFormat& f, const Member& m) {
  switch (m.kind) {
    case Member::TextKind: return f.*m.text ? Value(*(f.*m.text)) : Value::null();
    case Member::WholeKind:
    case Member::NumberKind: return f.*m.number ? Value(*(f.*m.number)) : Value::null();
    case Member::FlagKind: return f.*m.flag ? Value::boolean(*(f.*m.flag)) : Value::null();
    case Member::ColorKind: return f.color ? Value(double(*f.color)) : Value::null();
    case Member::AlignKind: return f.align ? Value(*f.align) : Value::null();
    case Member::DisplayKind: return Value(f.display.value_or("block"));
    case Member::TabsKind: {
      if (!f.tab_stops) return Value::null();
      std::vector<Value> v(f.tab_stops->begin(), f.tab_stops->end());
      return Value(vm.new_array(std::move(v)));
    }
  }
  return Value::null();
}

void write(Vm& vm, FieldFormat& f, const Member& m, const Value& v, bool constructing = false) {
  const bool unset = v.is_nullish();
  switch (m.kind) {
    case Member::TextKind:
      if (unset) {
        (f.*m.text).reset();
      } else {
        f.*m.text = m.text == &FieldFormat::font ? font_name(vm.to_string(v)) : vm.to_string(v);
      }
      return;
    case Member::WholeKind:
      if (unset) {
        (f.*m.number).reset();
      } else {
        double n = vm.to_number(v);
        if (at_least_0(vm, m, constructing)) n = n > 0 ? n : 0;
        f.*m.number = whole(vm, n);
      }
      return;
    case Member::NumberKind:
      if (unset) {
        (f.*m.number).reset();
      } else {
        f.*m.number = vm.to_number(v);
      }
      return;
    case Member::FlagKind:
      if (unset) {
        (f.*m.flag).reset();
      } else {
        f.*m.flag = vm.to_boolean(v);
      }
      return;
    case Member::ColorKind:
      if (unset) {
        f.color.reset();
      } else {
        f.color = static_cast<uint32_t>(to_int32(vm.to_number(v)));
      }
      return;
    case Member::AlignKind: {
      // Before Flash 8 an alignment, once set, stays.
      if (unset && vm.version() < 8) return;
      if (unset) {
        f.align.reset();
        return;
      }
      std::string a = ascii_lower(vm.to_string(v));
      if (a == "left" || a == "right" || a == "center" || a == "justify") f.align = a;
      return;
    }
    case Member::TabsKind: {
      // Any object with a length is a list of stops (at most kMaxTabStops of them).
      Object* o = v.as_object();
      if (unset || !o) {
        f.tab_stops.reset();
        return;
      }
      const double length = vm.to_number(vm.get(o, "length"));
      const size_t n = length > 0 ? static_cast<size_t>(std::min(length, double(kMaxTabStops))) : 0;
      std::vector<double> stops;
      for (size_t i = 0; i < n; ++i) stops.push_back(whole(vm, vm.to_number(vm.get(o, std::to_string(i)))));
      f.tab_stops = std::move(stops);
      return;
    }
    case Member::DisplayKind:
    {
      // "inline" or "none", or else "block".
      const std::string d = unset ? "" : vm.to_string(v);
      f.display = d == "inline" || d == "none" ? d : "block";
      return;
    }
  }
}

template <size_t I>
Value get_member(Vm& vm, const CallInfo& call) {
  TextFormatObject* t = as_text_format(call.this_value);
  return t ? read(vm, t->format, kMembers[I]) : Value();
}

template <size_t I>
Value set_member(Vm& vm, const CallInfo& call) {
  if (TextFormatObject* t = as_text_format(call.this_value)) write(vm, t->format, kMembers[I], call.arg(0));
  return Value();
}

// getTextExtent(text [, width]): the text's measures in the format's font, as a field of
// the given width (none: one line) would lay it out.
Value get_text_extent(Vm& vm, const CallInfo& call) {
  TextFormatObject* t = as_text_format(call.this_value);
  if (!t || call.args.empty() || !vm.host() || !vm.host()->text()) return Value();
  std::optional<double> width;
  if (call.args.size() > 1 && !call.args[1].is_nullish()) {
    double w = vm.to_number(call.args[1]);
    if (std::isfinite(w)) width = w;
  }
  TextExtent e = vm.host()->text()->measure(t->format, vm.to_string(call.args[0]), width);
  Object* o = vm.new_object(nullptr);
  vm.set(o, "ascent", Value(e.ascent));
  vm.set(o, "descent", Value(e.descent));
  vm.set(o, "width", Value(e.width));
  vm.set(o, "height", Value(e.height));
  vm.set(o, "textFieldHeight", Value(e.field_height));
  vm.set(o, "textFieldWidth", Value(e.field_width));
  return Value(o);
}

// Each TextFormat has its own getTextExtent, hidden.
void add_instance_methods(Vm& vm, Object* t) { vm.define_method(t, "getTextExtent", get_text_extent); }

template <size_t... I>
void define_members(Vm& vm, Object* proto, std::index_sequence<I...>) {
  NativeFunction getters[] = {get_member<I>...};
  NativeFunction setters[] = {set_member<I>...};
  // Defined last to first: enumeration gives the newest first. Kerning and letter spacing
  // came with Flash 8.
  for (size_t i = kMemberCount; i-- > 0;) {
    const std::string_view name = kMembers[i].name;
    if (vm.version() < 8 && (name == "kerning" || name == "letterSpacing")) continue;
    Property& p = proto->put(vm.key(kMembers[i].name), kMembers[i].name, Value(), 0);
    p.getter = vm.new_native(getters[i]);
    p.setter = vm.new_native(setters[i]);
  }
}

// new TextFormat(font, size, color, bold, italic, underline, url, target, align, leftMargin,
// rightMargin, indent, leading)
Value text_format_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!call.construct || !self) return Value();
  // new built a plain object: the format takes its place, with its prototype and constructor.
  auto* t = vm.make<TextFormatObject>(self->proto());
  for (const Property& p : self->properties()) t->put(p.key, p.name, p.value, p.flags);
  static const size_t kOrder[] = {0, 1, 2, 5, 6, 7, 3, 4, 8, 9, 10, 11, 12};
  for (size_t i = 0; i < call.args.size() && i < std::size(kOrder); ++i)
    write(vm, t->format, kMembers[kOrder[i]], call.args[i], true);
  add_instance_methods(vm, t);
  return Value(t);
}

}  // namespace

Value make_text_format(Vm& vm, const FieldFormat& format) {
  Value ctor = vm.get(vm.global, "TextFormat");
  Object* proto = nullptr;
  if (Object* c = ctor.as_object()) proto = vm.get(c, "prototype").as_object();
  auto* t = vm.make<TextFormatObject>(proto ? proto : vm.object_proto);
  t->format = format;
  add_instance_methods(vm, t);
  return Value(t);
}

void install_text_format(Vm& vm) {
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(text_format_ctor, true);
  link_constructor(vm, ctor, proto);
  define_members(vm, proto, std::make_index_sequence<kMemberCount>{});
  vm.define(vm.global, "TextFormat", Value(ctor));
}

}  // namespace vantorel::player::avm1::builtins
