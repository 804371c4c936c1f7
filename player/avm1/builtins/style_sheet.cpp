// TextField.StyleSheet: named styles (plain objects of CSS properties, their names in
// camel case) that a script sets one by one or parses from CSS text, and that transform()
// turns into a TextFormat. load() reads a file beside the movie; its text goes to onData,
// which parses it and tells onLoad whether that worked.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/class_kit.h"
#include "player/avm1/builtins/loading.h"
#include "player/avm1/builtins/text_format.h"
#include "player/avm1/convert.h"
#include "player/base/ascii.h"

namespace vantorel::player::avm1::builtins {

namespace {

// The styles by name, kept on the sheet out of for-in's sight.
constexpr const char* kStyles = "_css";

Object* styles_of(Vm& vm, const Value& self) {
  Object* o = self.as_object();
  if (!o) return nullptr;
  Object* styles = vm.get(o, kStyles).as_object();
  if (!styles) {
    styles = vm.new_object();
    vm.define(o, kStyles, Value(styles));
  }
  return styles;
}

// A fresh object with style's enumerable properties.
Object* copy_of(Vm& vm, Object* style) {
  Object* out = vm.new_object();
  for (const std::string& name : vm.enumerate(style)) vm.set(out, name, vm.get(style, name));
  return out;
}

Value style_sheet_ctor(Vm& vm, const CallInfo& call) {
  styles_of(vm, call.this_value);
  return Value();
}

Value get_style(Vm& vm, const CallInfo& call) {
  Object* styles = styles_of(vm, call.this_value);
  if (!styles || call.args.empty()) return Value::null();
  Object* style = vm.get(styles, vm.to_string(call.args[0])).as_object();
  return style ? Value(copy_of(vm, style)) : Value::null();
}

// setStyle(name, style): a copy of style, or none when it is no object.
Value set_style(Vm& vm, const CallInfo& call) {
  Object* styles = styles_of(vm, call.this_value);
  if (!styles || call.args.empty()) return Value();
  const std::string name = vm.to_string(call.args[0]);
  Object* style = call.arg(1).as_object();
  if (style) {
    vm.set(styles, name, Value(copy_of(vm, style)));
  } else {
    vm.remove(styles, name);
  }
  return Value();
}

Value get_style_names(Vm& vm, const CallInfo& call) {
  Object* styles = styles_of(vm, call.this_value);
  std::vector<Value> names;
  if (styles) {
    for (std::string& n : vm.enumerate(styles)) names.emplace_back(std::move(n));
  }
  return Value(vm.new_array(std::move(names)));
}

Value clear(Vm& vm, const CallInfo& call) {
  if (Object* o = call.this_value.as_object()) vm.define(o, kStyles, Value(vm.new_object()));
  return Value();
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// "font-size" is fontSize.
std::string camel_case(std::string_view name) {
  std::string out;
  bool upper = false;
  for (char c : name) {
    if (c == '-') {
      upper = !out.empty();
      continue;
    }
    out += upper && c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    upper = false;
  }
  return out;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

struct Rule {
  std::vector<std::string> selectors;
  std::vector<std::pair<std::string, std::string>> properties;
};

// CSS text as rules: "a, b { color: red; font-size: 12 }", comments dropped. A property's
// value runs from its first non-blank to the ';' or '}' (its trailing blanks kept). Nothing
// when the text is no such list.
std::optional<std::vector<Rule>> parse_css(std::string_view css) {
  std::string text;
  text.reserve(css.size());
  for (size_t i = 0; i < css.size(); ++i) {
    if (css[i] == '/' && i + 1 < css.size() && css[i + 1] == '*') {
      const size_t end = css.find("*/", i + 2);
      if (end == std::string_view::npos) return std::nullopt;
      i = end + 1;
      continue;
    }
    text += css[i];
  }
  std::vector<Rule> rules;
  std::string_view rest = text;
  while (!trimmed(rest).empty()) {
    const size_t open = rest.find('{');
    const size_t close = rest.find('}');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
    Rule rule;
    std::string_view selectors = rest.substr(0, open);
    while (true) {
      const size_t comma = selectors.find(',');
      std::string_view one = trimmed(selectors.substr(0, comma));
      if (one.empty()) return std::nullopt;
      rule.selectors.emplace_back(one);
      if (comma == std::string_view::npos) break;
      selectors.remove_prefix(comma + 1);
    }
    std::string_view body = rest.substr(open + 1, close - open - 1);
    while (!trimmed(body).empty()) {
      const size_t colon = body.find(':');
      if (colon == std::string_view::npos) return std::nullopt;
      const std::string_view name = trimmed(body.substr(0, colon));
      if (name.empty()) return std::nullopt;
      body.remove_prefix(colon + 1);
      const size_t semi = body.find(';');
      std::string_view value = body.substr(0, semi);
      while (!value.empty() && is_space(value.front())) value.remove_prefix(1);
      rule.properties.emplace_back(camel_case(name), std::string(value));
      if (semi == std::string_view::npos) break;
      body.remove_prefix(semi + 1);
    }
    rules.push_back(std::move(rule));
    rest.remove_prefix(close + 1);
  }
  return rules;
}

// parse(css) and parseCSS(css): all the rules, each replacing its selectors' styles, or none
// of them when the text does not read.
Value parse(Vm& vm, const CallInfo& call) {
  Object* styles = styles_of(vm, call.this_value);
  if (!styles || call.args.empty()) return Value::boolean(false);
  const std::string css = vm.to_string(call.args[0]);
  std::optional<std::vector<Rule>> rules = parse_css(css);
  if (!rules) return Value::boolean(false);
  for (const Rule& rule : *rules) {
    for (const std::string& selector : rule.selectors) {
      Object* style = vm.new_object();
      for (const auto& [name, value] : rule.properties) vm.set(style, name, Value(value));
      vm.set(styles, selector, Value(style));
      vm.charge(selector.size() + rule.properties.size() * 32);
    }
  }
  return Value::boolean(true);
}

// ---- transform ----

// parseInt of the value's text, for a value that is set at all (not false, 0, "" or null).
std::optional<double> whole_of(Vm& vm, const Value& v) {
  if (!vm.to_boolean(v)) return std::nullopt;
  return parse_int(vm.to_string(v), std::nullopt);
}

// The CSS generic families as the device fonts Flash has for them.
std::string font_family(std::string_view list) {
  std::string out;
  while (true) {
    const size_t comma = list.find(',');
    std::string_view one = list.substr(0, comma);
    while (!one.empty() && is_space(one.front())) one.remove_prefix(1);
    if (!one.empty()) {
      if (!out.empty()) out += ',';
      if (one == "sans-serif") one = "_sans";
      if (one == "serif") one = "_serif";
      if (one == "mono") one = "_typewriter";
      out += one;
    }
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return out;
}

// A style's properties as a TextFormat's: what is not given, or given in a form Flash does
// not read, stays null. Display is block unless given as inline or none.
FieldFormat format_of_style(Vm& vm, Object* style) {
  FieldFormat f;
  f.display = "block";
  f.kerning = false;
  auto get = [&](const char* name) { return vm.get(style, name); };
  auto word = [&](const char* name) -> std::optional<std::string> {
    const Value v = get(name);
    if (!v.is_string()) return std::nullopt;
    return vm.to_string(v);
  };
  if (auto c = word("color"); c && c->size() == 7 && (*c)[0] == '#') {
    const double n = parse_int(c->substr(1), 16);
    if (std::isfinite(n) && c->find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos)
      f.color = static_cast<uint32_t>(n);
  }
  if (auto d = word("display"); d && (*d == "inline" || *d == "none")) f.display = *d;
  if (const Value v = get("fontFamily"); vm.to_boolean(v)) {
    std::string family = font_family(vm.to_string(v));
    if (!family.empty()) f.font = std::move(family);
  }
  if (auto n = whole_of(vm, get("fontSize")); n && *n > 0) f.size = *n;
  if (auto s = word("fontStyle"); s && (*s == "normal" || *s == "italic")) f.italic = *s == "italic";
  if (auto w = word("fontWeight"); w && (*w == "normal" || *w == "bold")) f.bold = *w == "bold";
  if (auto d = word("textDecoration"); d && (*d == "none" || *d == "underline")) f.underline = *d == "underline";
  if (auto a = word("textAlign")) {
    const std::string lower = ascii_lower(*a);
    if (lower == "left" || lower == "center" || lower == "right" || lower == "justify") f.align = lower;
  }
  {
    const Value k = get("kerning");
    const double n = parse_int(vm.to_string(k), std::nullopt);
    f.kerning = (k.is_string() && vm.to_string(k) == "true") || (std::isfinite(n) && n != 0);
  }
  if (auto n = whole_of(vm, get("letterSpacing"))) f.letter_spacing = *n;
  // The spacings read as 0 what is not a number; margins are never negative.
  auto or_0 = [](double n) { return std::isnan(n) ? 0.0 : n; };
  if (auto n = whole_of(vm, get("leading"))) f.leading = or_0(*n);
  if (auto n = whole_of(vm, get("textIndent"))) f.indent = or_0(*n);
  if (auto n = whole_of(vm, get("marginLeft"))) f.left_margin = *n > 0 ? *n : 0.0;
  if (auto n = whole_of(vm, get("marginRight"))) f.right_margin = *n > 0 ? *n : 0.0;
  return f;
}

}  // namespace

std::vector<std::pair<std::string, FieldFormat>> style_sheet_formats(Vm& vm, Object* sheet) {
  std::vector<std::pair<std::string, FieldFormat>> out;
  Object* styles = sheet ? vm.get(sheet, kStyles).as_object() : nullptr;
  if (!styles) return out;
  for (const std::string& name : vm.enumerate(styles)) {
    if (Object* style = vm.get(styles, name).as_object()) out.emplace_back(name, format_of_style(vm, style));
  }
  return out;
}

namespace {

Value transform(Vm& vm, const CallInfo& call) {
  const Value style = call.arg(0);
  if (style.is_nullish()) return Value::null();
  Object* o = style.as_object();
  if (!o) return make_text_format(vm, format_of_style(vm, vm.new_object()));
  return make_text_format(vm, format_of_style(vm, o));
}

// ---- loading ----

void css_arrived(Vm& vm, Object* sheet, const std::optional<std::string>& text, size_t) {
  Value arg[1] = {text ? Value(*text) : Value()};
  vm.call(vm.get(sheet, "onData"), Value(sheet), arg);
}

Value load(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self || call.args.empty()) return Value::boolean(false);
  vm.set(self, "loaded", Value::boolean(false));
  load_text(vm, self, vm.to_string(call.args[0]), css_arrived);
  return Value::boolean(true);
}

// The text parsed with parse(); onLoad hears whether it read.
Value on_data(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self) return Value();
  bool ok = false;
  if (!call.arg(0).is_undefined()) {
    Value arg[1] = {call.arg(0)};
    ok = vm.to_boolean(vm.call(vm.get(self, "parse"), Value(self), arg));
  }
  vm.set(self, "loaded", Value::boolean(ok));
  Value result[1] = {Value::boolean(ok)};
  vm.call(vm.get(self, "onLoad"), Value(self), result);
  return Value();
}

}  // namespace

void install_style_sheet(Vm& vm) {
  Object* text_field = vm.get(vm.global, "TextField").as_object();
  if (!text_field || vm.version() < 7) return;
  Object* proto = make_class(vm, text_field, "StyleSheet", style_sheet_ctor);
  vm.define_method(proto, "getStyle", get_style);
  vm.define_method(proto, "setStyle", set_style);
  vm.define_method(proto, "getStyleNames", get_style_names);
  vm.define_method(proto, "clear", clear);
  vm.define_method(proto, "transform", transform);
  vm.define_method(proto, "parse", parse);
  vm.define_method(proto, "parseCSS", parse);
  vm.define_method(proto, "load", load);
  vm.define_method(proto, "onData", on_data);
  vm.define_method(proto, "onLoad", return_undefined);
}

}  // namespace vantorel::player::avm1::builtins
