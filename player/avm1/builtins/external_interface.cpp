// flash.external.ExternalInterface: there is no page around the saver, so the interface is
// never available: call() answers null and addCallback false, and nothing leaves the player.
// The marshalling helpers are kept, as movies call them directly: values to Flash's XML form
// and back, and the escapes.
#include <string>

#include "player/avm1/builtins/class_kit.h"
#include "player/avm1/builtins/xml_node.h"
#include "player/avm1/convert.h"

namespace vantorel::player::avm1::builtins {

namespace {

std::string replace_all(std::string s, std::string_view from, std::string_view to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
  return s;
}

// The escapes give null for nothing and for the empty string.
Value escape_fn(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value::null();
  std::string s = vm.to_string(call.args[0]);
  return s.empty() ? Value::null() : Value(xml_escape(s));
}

Value unescape_fn(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value::null();
  std::string s = vm.to_string(call.args[0]);
  if (s.empty()) return Value::null();
  for (auto [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}})
    s = replace_all(s, from, to);
  return Value(s);
}

Value js_quote_fn(Vm& vm, const CallInfo& call) {
  if (call.args.empty()) return Value::null();
  std::string s = vm.to_string(call.args[0]);
  return s.empty() ? Value::null() : Value(replace_all(s, "\"", "\\\""));
}

constexpr int kMaxDepth = 64;

std::string to_xml(Vm& vm, const Value& v, int depth);

std::string array_to_xml(Vm& vm, const Value& v, int depth) {
  std::string out = "<array>";
  double n = vm.to_number(vm.get_member(v, "length"));
  for (double i = 0; i < n && i < 1e6; ++i) {
    std::string id = number_to_string(i);
    std::string item = to_xml(vm, vm.get_member(v, id), depth + 1);
    vm.charge(item.size() + id.size() + 24);
    out += "<property id=\"" + id + "\">" + item + "</property>";
  }
  return out + "</array>";
}

std::string object_to_xml(Vm& vm, const Value& v, int depth) {
  std::string out = "<object>";
  if (Object* o = v.as_object()) {
    for (const std::string& name : vm.enumerate(o)) {
      std::string item = to_xml(vm, vm.get(o, name), depth + 1);
      vm.charge(item.size() + name.size() + 24);
      out += "<property id=\"" + name + "\">" + item + "</property>";
    }
  }
  return out + "</object>";
}

// The arguments of a call: the first is the function's name and is left out.
std::string arguments_to_xml(Vm& vm, const Value& v, int depth) {
  std::string out = "<arguments>";
  double n = vm.to_number(vm.get_member(v, "length"));
  for (double i = 1; i < n && i < 1e6; ++i) {
    std::string item = to_xml(vm, vm.get_member(v, number_to_string(i)), depth + 1);
    vm.charge(item.size());
    out += item;
  }
  return out + "</arguments>";
}

std::string to_xml(Vm& vm, const Value& v, int depth) {
  // Each value counts against the frame's time, and what is written against its memory: an
  // object that holds itself many times over is stopped by the budgets, not by its depth.
  vm.tick();
  vm.charge(16);
  if (depth > kMaxDepth) return "<null/>";
  switch (v.type()) {
    case Value::Type::Undefined: return "<undefined/>";
    case Value::Type::Null: return "<null/>";
    case Value::Type::Boolean: return v.as_boolean() ? "<true/>" : "<false/>";
    case Value::Type::Number: return "<number>" + number_to_string(v.as_number()) + "</number>";
    case Value::Type::String: {
      std::string s = v.as_string();
      return "<string>" + (s.empty() ? std::string("null") : xml_escape(s)) + "</string>";
    }
    case Value::Type::Object: {
      Object* o = v.as_object();
      // Anything with a numeric length goes as an array (a String object too).
      if (vm.get(o, "length").is_number()) return array_to_xml(vm, v, depth);
      if (o->kind() == Object::Kind::Function) return "<null/>";
      return object_to_xml(vm, v, depth);
    }
  }
  return "<null/>";
}

Value to_xml_fn(Vm& vm, const CallInfo& call) { return Value(to_xml(vm, call.arg(0), 0)); }
Value array_to_xml_fn(Vm& vm, const CallInfo& call) { return Value(array_to_xml(vm, call.arg(0), 0)); }
Value object_to_xml_fn(Vm& vm, const CallInfo& call) { return Value(object_to_xml(vm, call.arg(0), 0)); }
Value arguments_to_xml_fn(Vm& vm, const CallInfo& call) { return Value(arguments_to_xml(vm, call.arg(0), 0)); }

// Back from XML nodes (anything with nodeName, childNodes, firstChild and nodeValue).
Value to_as(Vm& vm, const Value& node, int depth);

std::vector<Value> children(Vm& vm, const Value& node) {
  Object* list = vm.get_member(node, "childNodes").as_object();
  if (!list || list->kind() != Object::Kind::Array) return {};
  return static_cast<ArrayObject*>(list)->elements;
}

void properties_into(Vm& vm, const Value& node, Object* into, int depth) {
  for (const Value& child : children(vm, node)) {
    if (vm.to_string(vm.get_member(child, "nodeName")) != "property") continue;
    std::string id = vm.to_string(vm.get_member(vm.get_member(child, "attributes"), "id"));
    vm.set(into, id, to_as(vm, vm.get_member(child, "firstChild"), depth + 1));
  }
}

Value array_to_as(Vm& vm, const Value& node, int depth) {
  ArrayObject* a = vm.new_array();
  if (depth <= kMaxDepth && node.as_object()) properties_into(vm, node, a, depth);
  return Value(a);
}

Value object_to_as(Vm& vm, const Value& node, int depth) {
  Object* o = vm.new_object();
  if (depth <= kMaxDepth && node.as_object()) properties_into(vm, node, o, depth);
  return Value(o);
}

Value arguments_to_as(Vm& vm, const Value& node, int depth) {
  ArrayObject* a = vm.new_array();
  if (depth <= kMaxDepth && node.as_object())
    for (const Value& child : children(vm, node)) a->elements.push_back(to_as(vm, child, depth + 1));
  return Value(a);
}

Value to_as(Vm& vm, const Value& node, int depth) {
  vm.tick();
  vm.charge(16);
  if (depth > kMaxDepth || !node.as_object()) return Value();
  // The name by its valueOf: a String object counts, an object that only prints as one not.
  Value tag = vm.to_primitive(vm.get_member(node, "nodeName"));
  if (!tag.is_string()) return Value();
  const std::string name = tag.as_string();
  // The text is the first child as a string (a text node prints as its text).
  Value text(vm.to_string(vm.get_member(node, "firstChild")));
  if (name == "number") return Value(vm.to_number(text));
  if (name == "string") return text;
  if (name == "true") return Value::boolean(true);
  if (name == "false") return Value::boolean(false);
  if (name == "null") return Value::null();
  if (name == "array") return array_to_as(vm, node, depth);
  if (name == "object") return object_to_as(vm, node, depth);
  return Value();
}

Value to_as_fn(Vm& vm, const CallInfo& call) { return to_as(vm, call.arg(0), 0); }
Value array_to_as_fn(Vm& vm, const CallInfo& call) { return array_to_as(vm, call.arg(0), 0); }
Value object_to_as_fn(Vm& vm, const CallInfo& call) { return object_to_as(vm, call.arg(0), 0); }
Value arguments_to_as_fn(Vm& vm, const CallInfo& call) { return arguments_to_as(vm, call.arg(0), 0); }

// JavaScript text of a value, as the player would hand it to a page.
std::string to_js(Vm& vm, const Value& v, int depth) {
  vm.tick();
  vm.charge(16);
  if (depth > kMaxDepth) return "null";
  switch (v.type()) {
    case Value::Type::Undefined: return "undefined";
    case Value::Type::Null: return "null";
    case Value::Type::Boolean: return v.as_boolean() ? "true" : "false";
    case Value::Type::Number: return number_to_string(v.as_number());
    case Value::Type::String: return "\"" + replace_all(v.as_string(), "\"", "\\\"") + "\"";
    case Value::Type::Object: {
      Object* o = v.as_object();
      if (o->kind() == Object::Kind::Array) {
        std::string out = "[";
        auto& e = static_cast<ArrayObject*>(o)->elements;
        for (size_t i = 0; i < e.size(); ++i) {
          std::string item = to_js(vm, e[i], depth + 1);
          vm.charge(item.size());
          out += (i ? "," : "") + item;
        }
        return out + "]";
      }
      std::string out = "({";
      std::vector<std::string> names = vm.enumerate(o);
      bool first = true;
      for (size_t i = names.size(); i-- > 0; first = false) {
        std::string item = to_js(vm, vm.get(o, names[i]), depth + 1);
        vm.charge(item.size() + names[i].size());
        out += (first ? "" : ",") + names[i] + ":" + item;
      }
      return out + "})";
    }
  }
  return "null";
}

Value to_js_fn(Vm& vm, const CallInfo& call) { return Value(to_js(vm, call.arg(0), 0)); }

Value unavailable(Vm& vm, const CallInfo& call) {
  vm.note("ExternalInterface: no page holds the saver; \"" + vm.to_string(call.arg(0)) + "\" is not called");
  return Value::null();
}

}  // namespace

void install_external_interface(Vm& vm) {
  if (vm.version() < 6) return;
  FunctionObject* ei = nullptr;
  make_class(vm, flash_package(vm, "external"), "ExternalInterface", plain_ctor, &ei);
  struct Entry {
    const char* name;
    NativeFunction f;
  };
  const Entry helpers[] = {
      {"_escapeXML", escape_fn},           {"_unescapeXML", unescape_fn},      {"_jsQuoteString", js_quote_fn},
      {"_toXML", to_xml_fn},               {"_arrayToXML", array_to_xml_fn},   {"_objectToXML", object_to_xml_fn},
      {"_argumentsToXML", arguments_to_xml_fn}, {"_toAS", to_as_fn},          {"_arrayToAS", array_to_as_fn},
      {"_objectToAS", object_to_as_fn},    {"_argumentsToAS", arguments_to_as_fn}, {"_toJS", to_js_fn},
      {"_arrayToJS", to_js_fn},            {"_objectToJS", to_js_fn},          {"_callIn", return_undefined},
      {"_callOut", unavailable},           {"_evalJS", return_undefined},      {"_initJS", return_undefined},
      {"_objectID", return_null},
  };
  // An SWF 6 or 7 movie that reaches the class finds call() and only the names of the rest.
  if (vm.version() < 8) {
    vm.define_method(ei, "call", unavailable);
    for (const char* name : {"available", "addCallback"}) vm.define(ei, name, Value());
    for (const Entry& e : helpers) vm.define(ei, e.name, Value());
    return;
  }
  vm.define(ei, "available", Value::boolean(false), kDontEnum | kDontDelete | kReadOnly);
  vm.define_method(ei, "call", unavailable);
  vm.define_method(ei, "addCallback", return_false);
  for (const Entry& e : helpers) vm.define_method(ei, e.name, e.f);
}

}  // namespace vantorel::player::avm1::builtins
