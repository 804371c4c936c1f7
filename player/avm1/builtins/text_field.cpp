// TextField: the stage's text fields as scripts see them. A field is a clip object of the
// stage's (its _x, _name and _parent work as a clip's); the prototype's properties are
// getter and setter pairs that read and change the field through the text interface, and
// do nothing on anything else. A field with a variable follows it both ways.
#include <algorithm>
#include <cmath>
#include <utility>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/text_format.h"
#include "player/avm1/convert.h"
#include "player/avm1/input_host.h"
#include "player/avm1/interpreter.h"
#include "player/avm1/machine.h"
#include "player/avm1/strings.h"
#include "player/avm1/text_host.h"
#include "player/base/ascii.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Scripts count depths from 0 where the stage's own begin at 16384.
constexpr int kScriptDepths = 16384;

// The field this is, with the text interface; null for anything else.
ClipObject* field_of(Vm& vm, const Value& v) {
  ClipObject* c = vm.as_clip(v);
  if (!c || !c->text_field || !vm.host() || !vm.host()->text() || !vm.host()->exists(c->id)) return nullptr;
  return c;
}

TextHost& text_host(Vm& vm) { return *vm.host()->text(); }

// Variable lookups from the clip the field is on, as a frame script there would do them.
Activation activation_on(Vm& vm, ClipObject* clip) {
  Activation act;
  act.version = vm.version();
  act.scope = {{vm.global, Scope::Kind::Global}, {clip, Scope::Kind::Target}};
  act.this_value = Value(clip);
  act.target = act.base_clip = clip;
  act.stack_base = vm.stack.size();
  return act;
}

// The field shows its variable's value, when the variable has one.
void pull_variable(Vm& vm, ClipId field, ClipId parent) {
  TextHost& text = text_host(vm);
  const std::string name = text.flags(field).variable;
  ClipObject* clip = vm.as_clip(Value(vm.clip_object(parent)));
  if (name.empty() || !clip) return;
  const TextHost::Binding state = text.binding(field);
  if (state == TextHost::Binding::Fixed) return;
  Activation act = activation_on(vm, clip);
  Value v = get_variable(vm, act, name);
  if (v.is_undefined()) {
    // A field placed with text gives its variable a value, an empty one none.
    std::string current = text.text(field);
    if (state == TextHost::Binding::New && !current.empty()) set_variable(vm, act, name, Value(current));
    text.set_binding(field, TextHost::Binding::Follows);
    return;
  }
  // What holds the variable: the clip (a path's last part is the name), or an object.
  const size_t cut = name.find_last_of(".:/");
  const Value holder = cut == std::string::npos ? Value(clip) : get_variable(vm, act, name.substr(0, cut));
  text.set_binding(field, vm.as_clip(holder) ? TextHost::Binding::Follows : TextHost::Binding::Fixed);
  std::string shown = vm.to_string(v);
  if (text.variable_seen(field) == shown) return;
  text.set_variable_seen(field, shown);
  if (text.flags(field).html) {
    text.set_html_text(field, shown);
  } else if (text.text(field) != shown) {
    text.set_text(field, shown);
  }
}

void push_variable(Vm& vm, ClipId field, const std::string& value) {
  TextHost& text = text_host(vm);
  const std::string name = text.flags(field).variable;
  ClipObject* clip = vm.as_clip(Value(vm.clip_object(text.variable_scope(field))));
  if (name.empty() || !clip) return;
  Activation act = activation_on(vm, clip);
  set_variable(vm, act, name, Value(value));
  // A variable that cannot change keeps its value: the field keeps its text all the same.
  Value now = get_variable(vm, act, name);
  if (!now.is_undefined()) text.set_variable_seen(field, vm.to_string(now));
}

void sync_field(Vm& vm, ClipId field) {
  TextHost& text = text_host(vm);
  if (!text.flags(field).variable.empty()) pull_variable(vm, field, text.variable_scope(field));
}

// ---- properties ----

enum class Prop {
  GridFitType, AntiAliasType, Thickness, Sharpness, Filters, Scroll, MaxScroll, BorderColor,
  BackgroundColor, TextColor, TabIndex, AutoSize, Text, Type, HtmlText, Variable, HScroll,
  MaxHScroll, MaxChars, EmbedFonts, Html, Border, Background, WordWrap, Password, Multiline,
  Selectable, Length, BottomScroll, TextWidth, TextHeight, Restrict, CondenseWhite,
  MouseWheelEnabled, StyleSheet,
};

struct PropInfo {
  Prop prop;
  const char* name;
  int version;  // the first SWF version that has it
};

// In the order they are made: a for-in loop shows the last first.
constexpr PropInfo kProps[] = {
    {Prop::GridFitType, "gridFitType", 8},   {Prop::AntiAliasType, "antiAliasType", 8},
    {Prop::Thickness, "thickness", 8},       {Prop::Sharpness, "sharpness", 8},
    {Prop::Filters, "filters", 8},           {Prop::Scroll, "scroll", 0},
    {Prop::MaxScroll, "maxscroll", 0},       {Prop::BorderColor, "borderColor", 0},
    {Prop::BackgroundColor, "backgroundColor", 0}, {Prop::TextColor, "textColor", 0},
    {Prop::TabIndex, "tabIndex", 0},         {Prop::AutoSize, "autoSize", 0},
    {Prop::Text, "text", 0},                 {Prop::Type, "type", 0},
    {Prop::HtmlText, "htmlText", 0},         {Prop::Variable, "variable", 0},
    {Prop::HScroll, "hscroll", 0},           {Prop::MaxHScroll, "maxhscroll", 0},
    {Prop::MaxChars, "maxChars", 0},         {Prop::EmbedFonts, "embedFonts", 0},
    {Prop::Html, "html", 0},                 {Prop::Border, "border", 0},
    {Prop::Background, "background", 0},     {Prop::WordWrap, "wordWrap", 0},
    {Prop::Password, "password", 0},         {Prop::Multiline, "multiline", 0},
    {Prop::Selectable, "selectable", 0},     {Prop::Length, "length", 0},
    {Prop::BottomScroll, "bottomScroll", 0}, {Prop::TextWidth, "textWidth", 0},
    {Prop::TextHeight, "textHeight", 0},     {Prop::Restrict, "restrict", 0},
    {Prop::CondenseWhite, "condenseWhite", 0}, {Prop::MouseWheelEnabled, "mouseWheelEnabled", 0},
    {Prop::StyleSheet, "styleSheet", 0},
};
constexpr size_t kPropCount = sizeof(kProps) / sizeof(kProps[0]);

const char* name_of(Prop p) {
  for (const PropInfo& i : kProps) {
    if (i.prop == p) return i.name;
  }
  return "";
}

// A flag's member of FieldFlags, for the properties that are one.
bool FieldFlags::*flag_member(Prop p) {
  switch (p) {
    case Prop::Html: return &FieldFlags::html;
    case Prop::Border: return &FieldFlags::border;
    case Prop::Background: return &FieldFlags::background;
    case Prop::WordWrap: return &FieldFlags::word_wrap;
    case Prop::Multiline: return &FieldFlags::multiline;
    case Prop::Selectable: return &FieldFlags::selectable;
    case Prop::Password: return &FieldFlags::password;
    case Prop::EmbedFonts: return &FieldFlags::embed_fonts;
    case Prop::CondenseWhite: return &FieldFlags::condense_white;
    case Prop::MouseWheelEnabled: return &FieldFlags::mouse_wheel_enabled;
    default: return nullptr;
  }
}

Value get_prop(Vm& vm, ClipObject* f, Prop p) {
  TextHost& text = text_host(vm);
  const ClipId id = f->id;
  if (bool FieldFlags::*m = flag_member(p)) return Value::boolean(text.flags(id).*m);
  switch (p) {
    case Prop::Text:
      sync_field(vm, id);
      return Value(text.text(id));
    case Prop::HtmlText:
      sync_field(vm, id);
      return Value(text.html_text(id));
    case Prop::Length:
      sync_field(vm, id);
      return Value(static_cast<double>(char_count(text.text(id))));
    case Prop::Variable: {
      std::string v = text.flags(id).variable;
      return v.empty() ? Value::null() : Value(v);
    }
    case Prop::Type: return Value(text.flags(id).input ? "input" : "dynamic");
    case Prop::AutoSize: return Value(text.flags(id).auto_size);
    case Prop::BorderColor: return Value(double(text.flags(id).border_color));
    case Prop::BackgroundColor: return Value(double(text.flags(id).background_color));
    case Prop::TextColor: return Value(double(text.text_color(id)));
    case Prop::MaxChars: {
      int n = text.flags(id).max_chars;
      return n > 0 ? Value(n) : Value::null();
    }
    case Prop::Restrict: {
      auto r = text.flags(id).restrict_chars;
      return r ? Value(*r) : Value::null();
    }
    case Prop::Scroll: return Value(text.metrics(id).scroll);
    case Prop::MaxScroll: return Value(text.metrics(id).max_scroll);
    case Prop::BottomScroll: return Value(text.metrics(id).bottom_scroll);
    case Prop::HScroll: return Value(text.metrics(id).hscroll);
    case Prop::MaxHScroll: return Value(text.metrics(id).max_hscroll);
    case Prop::TextWidth: return Value(text.metrics(id).text_width);
    case Prop::TextHeight: return Value(text.metrics(id).text_height);
    case Prop::Filters: return Value(vm.new_array());
    case Prop::Sharpness: return Value(text.flags(id).sharpness);
    case Prop::Thickness: return Value(text.flags(id).thickness);
    case Prop::AntiAliasType: return Value(text.flags(id).anti_alias_type);
    case Prop::GridFitType: return Value(text.flags(id).grid_fit_type);
    case Prop::TabIndex: {
      InputHost* input = vm.host()->input();
      auto index = input ? input->tab_index(id) : std::nullopt;
      return index ? Value(double(static_cast<uint32_t>(*index))) : Value();
    }
    case Prop::StyleSheet:
    default: return Value();
  }
}

// The style sheet a script gave the field; null when it has none.
Object* style_sheet_of(Vm& vm, ClipObject* f) {
  const Property* own = f->own(vm.key(name_of(Prop::StyleSheet)));
  Object* sheet = own ? own->value.as_object() : nullptr;
  return sheet && vm.get(sheet, "_css").as_object() ? sheet : nullptr;
}

void set_prop(Vm& vm, ClipObject* f, Prop p, const Value& v) {
  TextHost& text = text_host(vm);
  const ClipId id = f->id;
  FieldFlags flags = text.flags(id);
  if (bool FieldFlags::*m = flag_member(p)) {
    flags.*m = vm.to_boolean(v);
    text.set_flags(id, flags);
    return;
  }
  switch (p) {
    case Prop::Text: {
      std::string s = vm.to_string(v);
      text.set_text(id, s);
      push_variable(vm, id, s);
      return;
    }
    case Prop::HtmlText: {
      std::string s = vm.to_string(v);
      // A field given a style sheet reads HTML text as HTML in the sheet's styles, whatever its
      // html flag.
      if (Object* sheet = style_sheet_of(vm, f)) {
        text.set_styled_html_text(id, s, style_sheet_formats(vm, sheet));
      } else {
        text.set_html_text(id, s);
      }
      push_variable(vm, id, s);
      return;
    }
    case Prop::Variable:
      flags.variable = v.is_nullish() ? "" : vm.to_string(v);
      text.set_flags(id, flags);
      // Bound anew at once: the variable takes the field's text when it has no value.
      if (!flags.variable.empty()) pull_variable(vm, id, text.variable_scope(id));
      return;
    case Prop::Type: {
      std::string t = ascii_lower(vm.to_string(v));
      if (t == "input" || t == "dynamic") flags.input = t == "input";
      text.set_flags(id, flags);
      return;
    }
    case Prop::AutoSize: {
      if (v.is_boolean()) {
        flags.auto_size = v.as_boolean() ? "left" : "none";
      } else {
        std::string a = ascii_lower(vm.to_string(v));
        flags.auto_size = a == "left" || a == "right" || a == "center" ? a : "none";
      }
      text.set_flags(id, flags);
      return;
    }
    case Prop::BorderColor:
    case Prop::BackgroundColor: {
      const uint32_t c = static_cast<uint32_t>(to_int32(vm.to_number(v))) & 0xffffff;
      (p == Prop::BorderColor ? flags.border_color : flags.background_color) = c;
      text.set_flags(id, flags);
      return;
    }
    case Prop::TextColor: {
      // The whole text takes the colour, and so does new text.
      FieldFormat fmt;
      fmt.color = static_cast<uint32_t>(to_int32(vm.to_number(v))) & 0xffffff;
      text.set_format(id, 0, text.length(id), fmt);
      text.set_new_format(id, fmt);
      return;
    }
    case Prop::MaxChars: {
      double n = vm.to_number(v);
      flags.max_chars = std::isfinite(n) && n > 0 ? static_cast<int>(std::min(n, 65535.0)) : 0;
      text.set_flags(id, flags);
      return;
    }
    case Prop::Restrict:
      if (v.is_nullish()) {
        flags.restrict_chars.reset();
      } else {
        flags.restrict_chars = vm.to_string(v);
      }
      text.set_flags(id, flags);
      return;
    case Prop::Scroll:
    case Prop::HScroll: {
      FieldMetrics m = text.metrics(id);
      const double n = vm.to_number(v);
      if (p == Prop::Scroll) {
        // A whole number modulo 2^32, below 1 when one less is negative (so -2^31 is not).
        const int32_t line = to_int32(n);
        const bool below = static_cast<int32_t>(static_cast<uint32_t>(line) - 1u) < 0;
        text.set_scroll(id, below ? 1 : line < 1 ? m.max_scroll : std::min<int>(line, m.max_scroll), m.hscroll);
      } else {
        // Modulo 2^32 too: what turns negative is none.
        const int32_t left = to_int32(n);
        text.set_scroll(id, m.scroll, left < 0 ? 0 : std::min<int>(left, m.max_hscroll));
      }
      return;
    }
    // A field's tabIndex is a 32-bit unsigned integer, kept beside the clips' by the input.
    case Prop::TabIndex:
      if (InputHost* input = vm.host()->input())
        input->set_tab_index(id, v.is_undefined() ? std::nullopt
                                                  : std::optional<int32_t>(static_cast<int32_t>(to_uint32(vm.to_number(v)))));
      return;
    // Kept by the field's object, where it hides the prototype's pair (a style sheet then
    // styles the HTML text set after it).
    case Prop::StyleSheet:
      f->put(vm.key(name_of(p)), name_of(p), v, kDontEnum);
      return;
    case Prop::Sharpness:
    case Prop::Thickness:
      (p == Prop::Sharpness ? flags.sharpness : flags.thickness) = vm.to_number(v);
      text.set_flags(id, flags);
      return;
    case Prop::AntiAliasType:
    case Prop::GridFitType: {
      const std::string s = vm.to_string(v);
      if (p == Prop::AntiAliasType && (s == "normal" || s == "advanced")) flags.anti_alias_type = s;
      if (p == Prop::GridFitType && (s == "none" || s == "pixel" || s == "subpixel")) flags.grid_fit_type = s;
      text.set_flags(id, flags);
      return;
    }
    case Prop::Filters:
      if (v.is_object()) f->put(vm.key(name_of(p)), name_of(p), v, kDontEnum);
      return;
    default: return;  // read-only
  }
}

template <size_t I>
Value getter(Vm& vm, const CallInfo& call) {
  ClipObject* f = field_of(vm, call.this_value);
  return f ? get_prop(vm, f, kProps[I].prop) : Value();
}

template <size_t I>
Value setter(Vm& vm, const CallInfo& call) {
  if (ClipObject* f = field_of(vm, call.this_value)) set_prop(vm, f, kProps[I].prop, call.arg(0));
  return Value();
}

template <size_t... I>
void define_props(Vm& vm, Object* proto, std::index_sequence<I...>) {
  NativeFunction getters[] = {getter<I>...};
  NativeFunction setters[] = {setter<I>...};
  for (size_t i = 0; i < kPropCount; ++i) {
    // Flash 8's own properties are no more than names to earlier movies.
    Property& p = proto->put(vm.key(kProps[i].name), kProps[i].name, Value(), 0);
    if (vm.version() < kProps[i].version) continue;
    p.getter = vm.new_native(getters[i]);
    p.setter = vm.new_native(setters[i]);
  }
}

// ---- methods ----

Value get_text_format(Vm& vm, const CallInfo& call) {
  ClipObject* f = field_of(vm, call.this_value);
  if (!f) return Value();
  // getTextFormat([begin [, end]]): the whole text, the one character at begin, or the range.
  // No text has no format: every member null.
  const double n = static_cast<double>(text_host(vm).length(f->id));
  auto position = [&](size_t i, double fallback) {
    if (i >= call.args.size()) return fallback;
    const double v = vm.to_number(call.args[i]);
    return std::isnan(v) ? 0 : std::clamp(std::trunc(v), 0.0, n);
  };
  const double begin = position(0, 0);
  const double end = position(1, call.args.empty() ? n : std::min(n, begin + 1));
  if (begin >= end) return make_text_format(vm, FieldFormat{});
  return make_text_format(vm, text_host(vm).format(f->id, size_t(begin), size_t(end)));
}

// setTextFormat([begin, [end,]] format): the whole text, the one character at begin, or the
// characters [begin, end).
Value set_text_format(Vm& vm, const CallInfo& call) {
  ClipObject* f = field_of(vm, call.this_value);
  if (!f || call.args.empty()) return Value();
  TextFormatObject* t = as_text_format(call.args.back());
  if (!t) return Value();
  const double n = static_cast<double>(text_host(vm).length(f->id));
  auto position = [&](size_t i) {
    const double v = vm.to_number(call.args[i]);
    return std::isnan(v) ? 0 : std::clamp(std::trunc(v), 0.0, n);
  };
  double begin = 0, end = n;
  if (call.args.size() >= 2) {
    begin = position(0);
    end = call.args.size() >= 3 ? position(1) : std::min(n, begin + 1);
  }
  if (begin < end) text_host(vm).set_format(f->id, size_t(begin), size_t(end), t->format);
  return Value();
}

Value get_new_text_format(Vm& vm, const CallInfo& call) {
  ClipObject* f = field_of(vm, call.this_value);
  if (!f) return Value();
  return make_text_format(vm, text_host(vm).new_format(f->id));
}

Value set_new_text_format(Vm& vm, const CallInfo& call) {
  ClipObject* f = field_of(vm, call.this_value);
  TextFormatObject* t = as_text_format(call.arg(0));
  if (f && t) text_host(vm).set_new_format(f->id, t->format);
  return Value();
}

Value remove_text_field(Vm& vm, const CallInfo& call) {
  if (ClipObject* f = field_of(vm, call.this_value)) text_host(vm).remove_field(f->id);
  return Value();
}

Value get_depth(Vm& vm, const CallInfo& call) {
  ClipObject* f = field_of(vm, call.this_value);
  return f ? Value(vm.host()->depth(f->id) - kScriptDepths) : Value();
}

Value replace_text(Vm& vm, const CallInfo& call) {
  ClipObject* f = field_of(vm, call.this_value);
  if (!f || call.args.size() < 3) return Value();
  TextHost& text = text_host(vm);
  const double n = static_cast<double>(text.length(f->id));
  auto position = [&](double v) { return std::isfinite(v) ? static_cast<size_t>(std::clamp(v, 0.0, n)) : size_t{0}; };
  size_t b = position(vm.to_number(call.args[0])), e = position(vm.to_number(call.args[1]));
  if (e < b) std::swap(b, e);
  text.replace_text(f->id, b, e, vm.to_string(call.args[2]));
  push_variable(vm, f->id, text.text(f->id));
  return Value();
}

// With no selection, the text goes at the end.
Value replace_sel(Vm& vm, const CallInfo& call) {
  ClipObject* f = field_of(vm, call.this_value);
  if (!f || call.args.empty()) return Value();
  TextHost& text = text_host(vm);
  // The text replaces the selection (a field without the focus has its caret at the start),
  // and the caret follows it.
  InputHost* in = vm.host()->input();
  bool focused = in && in->focus() == f->id;
  const size_t n = text.length(f->id);
  size_t begin = focused ? static_cast<size_t>(std::max(in->selection_begin(), 0)) : 0;
  size_t end = focused ? static_cast<size_t>(std::max(in->selection_end(), 0)) : 0;
  begin = std::min(begin, n), end = std::clamp(end, begin, n);
  const std::string with = vm.to_string(call.args[0]);
  // The caret counts UTF-16 units, as scripts do.
  size_t units = 0;
  for (uint32_t c : decode_utf8(with)) units += c > 0xffff ? 2 : 1;
  text.replace_text(f->id, begin, end, with);
  push_variable(vm, f->id, text.text(f->id));
  if (focused) in->set_selection(static_cast<int>(begin + units), static_cast<int>(begin + units));
  return Value();
}

// Before Flash 6, new TextField() (which has no prototype to give) holds the properties itself.
Value text_field_ctor(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (call.construct && self && vm.version() < 6 && vm.text_field_proto) {
    for (const Property& p : vm.text_field_proto->properties()) {
      if (!p.getter && !p.value.is_undefined()) continue;  // the methods stay behind
      Property& own = self->put(p.key, p.name, Value(), p.flags);
      own.getter = p.getter;
      own.setter = p.setter;
    }
  }
  return call.this_value;
}

Value get_font_list(Vm& vm, const CallInfo&) {
  return Value(vm.new_array({Value("_sans"), Value("_serif"), Value("_typewriter")}));
}

// MovieClip.createTextField(name, depth, x, y, width, height)
Value create_text_field(Vm& vm, const CallInfo& call) {
  ClipObject* c = vm.as_clip(call.this_value);
  if (!c || c->text_field || !vm.host() || !vm.host()->text() || !vm.host()->exists(c->id) || call.args.size() < 6)
    return Value();
  // Whole pixels, the fraction cut off.
  double n[4];
  for (int i = 0; i < 4; ++i) {
    n[i] = std::trunc(vm.to_number(call.args[size_t(i) + 2]));
    if (!std::isfinite(n[i])) n[i] = 0;
  }
  ClipId id = text_host(vm).create_field(c->id, vm.to_string(call.args[0]),
                                         int_arg(vm, call, 1, 0) + kScriptDepths, n[0], n[1], n[2], n[3]);
  Object* o = id ? vm.clip_object(id) : nullptr;
  // Flash Player 8 gives the new field back, whatever the movie's version.
  return o ? Value(o) : Value();
}

}  // namespace

void sync_text_fields(Vm& vm) {
  if (!vm.host() || !vm.host()->text()) return;
  try {
    for (const auto& [field, parent] : vm.host()->text()->bound_fields()) pull_variable(vm, field, parent);
  } catch (const ScriptAbort&) {
  } catch (const ScriptThrow&) {
  }
}

void text_field_made(Vm& vm, Object* field) {
  vm.define(field, "_listeners", Value(vm.new_array({Value(field)})));
}

void install_text_field(Vm& vm) {
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(text_field_ctor);
  // Before Flash 6 fields are no class of their own: TextField has no prototype to show.
  if (vm.version() >= 6) link_constructor(vm, ctor, proto);
  vm.text_field_proto = proto;
  define_props(vm, proto, std::make_index_sequence<kPropCount>{});
  vm.define_method(proto, "replaceSel", replace_sel);
  vm.define_method(proto, "getTextFormat", get_text_format);
  vm.define_method(proto, "setTextFormat", set_text_format);
  vm.define_method(proto, "removeTextField", remove_text_field);
  vm.define_method(proto, "getNewTextFormat", get_new_text_format);
  vm.define_method(proto, "setNewTextFormat", set_new_text_format);
  vm.define_method(proto, "getDepth", get_depth);
  if (vm.version() >= 7) vm.define_method(proto, "replaceText", replace_text);
  vm.define_method(ctor, "getFontList", get_font_list);
  // Fields broadcast (onChanged, onScroller) as AsBroadcaster's objects do.
  if (Object* b = vm.get(vm.global, "AsBroadcaster").as_object()) {
    for (const char* m : {"addListener", "removeListener", "broadcastMessage"}) vm.define(proto, m, vm.get(b, m));
  }
  vm.define(vm.global, "TextField", Value(ctor));
  vm.define_method(vm.clip_proto, "createTextField", create_text_field);
}

}  // namespace vantorel::player::avm1::builtins
