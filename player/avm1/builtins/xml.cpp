// XML: a document node (an XMLNode with no name) that parses text into its children, makes
// new nodes, and loads a file beside the movie (onData, then onLoad, on a later frame).
#include <optional>

#include "player/avm1/builtins/builtins.h"
#include "player/avm1/builtins/loading.h"
#include "player/avm1/builtins/xml_node.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Elements with an id attribute, in the document's idMap (which keeps them across parses).
void add_ids(Vm& vm, Object* self, XmlData* doc) {
  // A script may have replaced idMap with something that is no object; map is then null and the
  // walk records nothing.
  Object* map = vm.get(self, "idMap").as_object();
  std::vector<XmlData*> work = {doc};
  while (!work.empty()) {
    XmlData* n = work.back();
    work.pop_back();
    if (n != doc && n->type == kElementNode) {
      if (Property* id = n->attributes->own(vm.key("id")); id && map) vm.set(map, vm.to_string(id->value), Value(n->self));
    }
    // Children go on the stack last first, so they come off in document order, and of two elements
    // with the same id the later one is set last and takes the entry.
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it)
      if (XmlData* c = xml_data(Value(*it))) work.push_back(c);
  }
}

// Shared by the constructor and parseXML. status is written on each parse, but xmlDecl and
// docTypeDecl only when the text had one, so values from an earlier parse otherwise stay.
void parse_into(Vm& vm, Object* self, XmlData* doc, const std::string& text) {
  bool ignore_white = vm.to_boolean(vm.get(self, "ignoreWhite"));
  XmlParseResult r = xml_parse(vm, doc, text, ignore_white);
  vm.set(self, "status", Value(r.status));
  if (r.has_xml_decl) vm.set(self, "xmlDecl", Value(std::move(r.xml_decl)));
  if (r.has_doctype) vm.set(self, "docTypeDecl", Value(std::move(r.doctype)));
  // Runs after a failed parse too, since the elements read before the error are in the tree.
  add_ids(vm, self, doc);
}

Value xml_ctor(Vm& vm, const CallInfo& call) {
  Object* self = node_to_build(vm, call);
  if (!self) return Value();
  XmlData* doc = make_xml_node(vm, self, kElementNode);
  // Must come before the parse, because add_ids looks idMap up on the object.
  vm.define(self, "idMap", Value(vm.new_object()));
  if (!call.arg(0).is_nullish()) {
    parse_into(vm, self, doc, vm.to_string(call.arg(0)));
  } else {
    vm.set(self, "status", Value(0));
  }
  return Value();
}

Value parse_xml(Vm& vm, const CallInfo& call) {
  XmlData* doc = xml_data(call.this_value);
  if (doc) parse_into(vm, doc->self, doc, vm.to_string(call.arg(0)));
  return Value();
}

// The new element has no parent; appendChild or insertBefore gives it a place.
Value create_element(Vm& vm, const CallInfo& call) {
  XmlData* n = new_xml_node(vm, kElementNode);
  n->name = Value(vm.to_string(call.arg(0)));
  return Value(n->self);
}

Value create_text_node(Vm& vm, const CallInfo& call) {
  XmlData* n = new_xml_node(vm, kTextNode);
  n->value = Value(vm.to_string(call.arg(0)));
  return Value(n->self);
}

Value on_data(Vm& vm, const CallInfo& call) { return default_on_data(vm, call, "parseXML"); }

Value get_loaded(Vm&, const CallInfo& call) {
  XmlData* d = xml_data(call.this_value);
  return d ? d->loaded : Value();
}

Value set_loaded(Vm& vm, const CallInfo& call) {
  if (XmlData* d = xml_data(call.this_value)) d->loaded = Value::boolean(vm.to_boolean(call.arg(0)));
  return Value();
}

}  // namespace

// XMLNode must be installed first: documents get appendChild, firstChild and the rest by
// inheriting its prototype. Without it the prototype falls back to a plain object's.
void install_xml(Vm& vm) {
  Object* node_proto = vm.get_member(vm.get(vm.global, "XMLNode"), "prototype").as_object();
  Object* proto = vm.new_object(node_proto ? node_proto : vm.object_proto);
  FunctionObject* ctor = vm.new_native(xml_ctor);
  link_constructor(vm, ctor, proto);
  vm.define(vm.global, "XML", Value(ctor));
  vm.define_method(proto, "parseXML", parse_xml);
  vm.define_method(proto, "createElement", create_element);
  vm.define_method(proto, "createTextNode", create_text_node);
  define_loader_methods(vm, proto);
  vm.define_method(proto, "onData", on_data);
  vm.define(proto, "ignoreWhite", Value::boolean(false));
  // One accessor pair on the prototype serves every document, because the getter and setter work
  // on the XmlData of this.
  Property& loaded = proto->put(vm.key("loaded"), "loaded", Value(), kDontEnum | kDontDelete);
  loaded.getter = vm.new_native(get_loaded);
  loaded.setter = vm.new_native(set_loaded);
}

}  // namespace vantorel::player::avm1::builtins
