// XMLNode: a node of an XML tree, its properties (read through getters on the prototype, as
// Flash Player 8 has them) and the methods that walk and edit the tree.
#include "player/avm1/builtins/xml_node.h"

#include <algorithm>

#include "player/avm1/builtins/builtins.h"

namespace vantorel::player::avm1::builtins {

void XmlData::refs(std::vector<Object*>& out) const {
  Object::refs(out);
  for (Object* o : {self, attributes, parent, static_cast<Object*>(child_list)})
    if (o) out.push_back(o);
  out.insert(out.end(), children.begin(), children.end());
}

// Null for a value that is no object and for an object whose primitive is something else, since
// dynamic_cast passes null through. The script methods here lean on this to ignore a wrong this or
// argument.
XmlData* xml_data(const Value& v) {
  Object* o = v.as_object();
  return o ? dynamic_cast<XmlData*>(o->primitive.as_object()) : nullptr;
}

// Replaces whatever o carried in its primitive slot, so building the same object twice gives it
// fresh, empty node data. attributes is an object from here on, and later code uses it without a
// null check.
XmlData* make_xml_node(Vm& vm, Object* o, int type) {
  XmlData* d = vm.make<XmlData>(o);
  d->type = type;
  d->attributes = vm.new_object();
  o->primitive = Value(d);
  return d;
}

Object* node_to_build(Vm& vm, const CallInfo& call) {
  Object* self = call.this_value.as_object();
  if (!self || call.construct) return self;
  Object* proto = call.callee ? vm.get(call.callee, "prototype").as_object() : nullptr;
  int guard = 0;
  // The search starts above self, so the prototype object itself does not qualify. The guard ends
  // the walk if scripts have tied the prototype chain into a loop; the object is then refused. A
  // null proto matches nothing, as p is never null inside the loop.
  for (Object* p = self->proto(); p && guard < 1000; p = p->proto(), ++guard)
    if (p == proto) return self;
  return nullptr;
}

// Looks XMLNode up at each call, so a prototype that a script has put in its place applies to
// nodes made afterwards.
XmlData* new_xml_node(Vm& vm, int type) {
  Value ctor = vm.get(vm.global, "XMLNode");
  Object* proto = vm.get_member(ctor, "prototype").as_object();
  return make_xml_node(vm, vm.new_object(proto ? proto : vm.object_proto), type);
}

namespace {

// childNodes as the children are now.
void refresh_list(Vm& vm, XmlData* node) {
  // Until a script reads childNodes there is no array, and edits skip the cost of copying the
  // children.
  if (!node->child_list) return;
  vm.charge(node->children.size() * sizeof(Value));
  // Refills the same array object, so a script that kept childNodes sees the edit. The copy goes
  // one way: what a script writes into the array does not reach children, and the next edit
  // overwrites it.
  node->child_list->elements.assign(node->children.begin(), node->children.end());
}

}  // namespace

// Detaches node with its own subtree intact; does nothing to a node that has no parent. The
// parent's children are searched from the start, so the cost grows with their number.
void xml_remove_from_parent(Vm& vm, XmlData* node) {
  XmlData* parent = node->parent ? xml_data(Value(node->parent)) : nullptr;
  node->parent = nullptr;
  if (!parent) return;
  std::erase(parent->children, node->self);
  refresh_list(vm, parent);
}

bool xml_insert(Vm& vm, XmlData* parent, XmlData* child, size_t index) {
  if (child == parent) return false;
  // Only a node with children can be an ancestor (the parser's new nodes have none).
  if (!child->children.empty()) {
    // Climbs from parent to the root looking for child, since inserting an ancestor would close
    // the tree into a loop that the walks over parents and children could not leave. Skipping it
    // for a childless node spares the parser a climb per element, which would make deeply nested
    // text quadratic.
    for (XmlData* a = parent; a; a = a->parent ? xml_data(Value(a->parent)) : nullptr)
      if (a == child) return false;
  }
  if (child->parent == parent->self) {
    // Moving within the same parent: the index counts the children before the move.
    auto& c = parent->children;
    auto at = std::find(c.begin(), c.end(), child->self);
    size_t from = static_cast<size_t>(at - c.begin());
    // Removing child shifts the later siblings down by one. With children A, B, C, putting A
    // before C comes in as index 2; A is at 0, so the index becomes 1, and inserting into B, C
    // gives B, A, C.
    if (from < index && index != SIZE_MAX) --index;
  }
  // A node has one place in the tree, so it leaves its old parent, whose childNodes is refreshed
  // there, before it enters the new one.
  xml_remove_from_parent(vm, child);
  vm.charge(sizeof(Value));
  auto& c = parent->children;
  // The clamp turns SIZE_MAX, which callers pass to append, into the position past the last child.
  c.insert(c.begin() + static_cast<std::ptrdiff_t>(std::min(index, c.size())), child->self);
  child->parent = parent->self;
  refresh_list(vm, parent);
  return true;
}

void xml_clear_children(Vm& vm, XmlData* node) {
  // The list is taken out first and children is cleared explicitly, as a moved-from vector has no
  // guaranteed content. The old children lose their parent but keep their own subtrees, so scripts
  // still holding them can go on using them.
  std::vector<Object*> old = std::move(node->children);
  node->children.clear();
  for (Object* o : old)
    if (XmlData* d = xml_data(Value(o))) d->parent = nullptr;
  refresh_list(vm, node);
}

namespace {

XmlData* this_node(const CallInfo& call) { return xml_data(call.this_value); }

Value node_or_null(Object* o) { return o ? Value(o) : Value::null(); }

// new XMLNode(type, text): an element named text, or a text node holding it.
Value node_ctor(Vm& vm, const CallInfo& call) {
  Object* self = node_to_build(vm, call);
  if (!self) return Value();
  // The type is not limited to 1 and 3; any other number is kept and, like 3, puts the text in
  // value.
  int type = int_arg(vm, call, 0, kElementNode);
  XmlData* d = make_xml_node(vm, self, type);
  // With no text, or undefined, both name and value stay null. An element made that way has no
  // name, which the serializer treats like a document: it writes the children without a tag around
  // them.
  if (call.args.size() >= 2 && !call.args[1].is_undefined()) {
    Value text = call.args[1].is_null() ? Value::null() : Value(vm.to_string(call.args[1]));
    (type == kElementNode ? d->name : d->value) = text;
  }
  return Value();
}

// Like the other getters here, answers undefined when this is no node, which keeps that case apart
// from the null they use for a missing relative or name.
Value get_type(Vm&, const CallInfo& call) {
  XmlData* d = this_node(call);
  return d ? Value(d->type) : Value();
}

Value get_name(Vm&, const CallInfo& call) {
  XmlData* d = this_node(call);
  return d ? d->name : Value();
}

Value get_value(Vm&, const CallInfo& call) {
  XmlData* d = this_node(call);
  return d ? d->value : Value();
}

// nodeName and nodeValue keep what they had when set to undefined.
Value text_of(Vm& vm, const Value& v) { return v.is_null() ? Value::null() : Value(vm.to_string(v)); }

// null is stored as null and anything else becomes a string, so name holds a string or null and
// other code need only test is_string.
Value set_name(Vm& vm, const CallInfo& call) {
  XmlData* d = this_node(call);
  if (d && !call.arg(0).is_undefined()) d->name = text_of(vm, call.arg(0));
  return Value();
}

Value set_value(Vm& vm, const CallInfo& call) {
  XmlData* d = this_node(call);
  if (d && !call.arg(0).is_undefined()) d->value = text_of(vm, call.arg(0));
  return Value();
}

Value get_parent(Vm&, const CallInfo& call) {
  XmlData* d = this_node(call);
  return d ? node_or_null(d->parent) : Value();
}

Value get_first(Vm&, const CallInfo& call) {
  XmlData* d = this_node(call);
  if (!d) return Value();
  return d->children.empty() ? Value::null() : Value(d->children.front());
}

Value get_last(Vm&, const CallInfo& call) {
  XmlData* d = this_node(call);
  if (!d) return Value();
  return d->children.empty() ? Value::null() : Value(d->children.back());
}

// The sibling step places away (-1 before, 1 after).
Value sibling(const CallInfo& call, int step) {
  XmlData* d = this_node(call);
  if (!d) return Value();
  XmlData* p = d->parent ? xml_data(Value(d->parent)) : nullptr;
  if (!p) return Value::null();
  // The position is searched for at each call, so stepping through n siblings with nextSibling
  // costs on the order of n squared.
  auto it = std::find(p->children.begin(), p->children.end(), d->self);
  if (it == p->children.end()) return Value::null();
  // The index is signed so that a step before the first child gives -1 rather than wrapping
  // around. With three children, the step after the last gives 3, which is also out of range and
  // answers null.
  auto i = it - p->children.begin() + step;
  if (i < 0 || i >= static_cast<std::ptrdiff_t>(p->children.size())) return Value::null();
  return Value(p->children[static_cast<size_t>(i)]);
}

Value get_next(Vm&, const CallInfo& call) { return sibling(call, 1); }
Value get_previous(Vm&, const CallInfo& call) { return sibling(call, -1); }

Value get_child_nodes(Vm& vm, const CallInfo& call) {
  XmlData* d = this_node(call);
  if (!d) return Value();
  if (!d->child_list) {
    // The array must be in place before refresh_list, which does nothing without one. Later reads
    // return this same array, kept current by the tree edits.
    d->child_list = vm.new_array();
    refresh_list(vm, d);
  }
  return Value(d->child_list);
}

// Hands out the live object, not a copy: what a script sets on it is what the serializer and the
// namespace lookups read.
Value get_attributes(Vm&, const CallInfo& call) {
  XmlData* d = this_node(call);
  return d ? Value(d->attributes) : Value();
}

Value set_attributes(Vm&, const CallInfo& call) {
  XmlData* d = this_node(call);
  // A value that is no object is ignored, which keeps attributes from ever becoming null. The
  // object is taken as it is, so two nodes given the same one share their attributes.
  if (d && call.arg(0).as_object()) d->attributes = call.arg(0).as_object();
  return Value();
}

// "ns:tag": the prefix and the local name.
std::string_view name_part(const Value& name, bool prefix) {
  // Splits at the first colon: "a:b:c" gives "a" and "b:c", while "tag" gives an empty prefix and
  // "tag". The result is a view into the name's own string, so it must be used or copied before
  // the name changes.
  if (!name.is_string()) return {};
  std::string_view n = name.as_string();
  size_t colon = n.find(':');
  if (colon == std::string_view::npos) return prefix ? std::string_view() : n;
  return prefix ? n.substr(0, colon) : n.substr(colon + 1);
}

Value get_prefix(Vm&, const CallInfo& call) {
  XmlData* d = this_node(call);
  if (!d) return Value();
  if (!d->name.is_string()) return Value::null();
  return Value(std::string(name_part(d->name, true)));
}

Value get_local_name(Vm&, const CallInfo& call) {
  XmlData* d = this_node(call);
  if (!d) return Value();
  if (!d->name.is_string()) return Value::null();
  return Value(std::string(name_part(d->name, false)));
}

// The URI the nearest xmlns (or xmlns:prefix) attribute up the tree gives; nothing when none.
std::optional<Value> namespace_for(Vm& vm, XmlData* d, std::string_view prefix) {
  // An empty prefix asks for the default namespace, "xmlns"; the prefix "a" asks for "xmlns:a".
  // The walk starts at the node itself, so its own declaration wins over an ancestor's.
  std::string attr = prefix.empty() ? "xmlns" : "xmlns:" + std::string(prefix);
  for (XmlData* n = d; n; n = n->parent ? xml_data(Value(n->parent)) : nullptr) {
    if (n->type != kElementNode) continue;
    if (Property* p = n->attributes->own(vm.key(attr))) return p->value;
  }
  return std::nullopt;
}

Value get_namespace_uri(Vm& vm, const CallInfo& call) {
  XmlData* d = this_node(call);
  if (!d) return Value();
  if (!d->name.is_string()) return Value::null();
  auto uri = namespace_for(vm, d, name_part(d->name, true));
  // No declaration found gives an empty string here, but null from getNamespaceForPrefix.
  return uri ? *uri : Value("");
}

Value get_namespace_for_prefix(Vm& vm, const CallInfo& call) {
  XmlData* d = this_node(call);
  if (!d) return Value();
  auto uri = namespace_for(vm, d, vm.to_string(call.arg(0)));
  return uri ? *uri : Value::null();
}

Value get_prefix_for_namespace(Vm& vm, const CallInfo& call) {
  XmlData* d = this_node(call);
  if (!d) return Value();
  std::string uri = vm.to_string(call.arg(0));
  for (XmlData* n = d; n; n = n->parent ? xml_data(Value(n->parent)) : nullptr) {
    for (const Property& p : n->attributes->properties()) {
      std::string_view name = p.name;
      // Only namespace declarations count: "xmlns" itself, or a name whose first six characters
      // are "xmlns:".
      if (name != "xmlns" && name.substr(0, 6) != "xmlns:") continue;
      if (vm.to_string(p.value) != uri) continue;
      // "xmlns:ns" has eight characters and gives "ns"; the plain "xmlns" has five and gives the
      // empty prefix.
      return Value(name.size() > 6 ? std::string(name.substr(6)) : std::string());
    }
  }
  return Value::null();
}

// A child that already sits elsewhere is moved, not copied. When xml_insert refuses because of a
// loop, the script gets no sign of it.
Value append_child(Vm& vm, const CallInfo& call) {
  XmlData* d = this_node(call);
  XmlData* child = xml_data(call.arg(0));
  if (d && child) xml_insert(vm, d, child, SIZE_MAX);
  return Value();
}

Value insert_before(Vm& vm, const CallInfo& call) {
  XmlData* d = this_node(call);
  XmlData* child = xml_data(call.arg(0));
  XmlData* before = xml_data(call.arg(1));
  if (!d || !child || !before || child == before) return Value();
  // before must be a direct child of this node, or nothing happens. The index is taken while child
  // may still be among the same children; xml_insert corrects for that.
  auto it = std::find(d->children.begin(), d->children.end(), before->self);
  if (it == d->children.end()) return Value();
  xml_insert(vm, d, child, static_cast<size_t>(it - d->children.begin()));
  return Value();
}

Value remove_node(Vm& vm, const CallInfo& call) {
  if (XmlData* d = this_node(call)) xml_remove_from_parent(vm, d);
  return Value();
}

Value has_child_nodes(Vm&, const CallInfo& call) {
  XmlData* d = this_node(call);
  return d ? Value::boolean(!d->children.empty()) : Value();
}

// A copy of a node of the same prototype, its attributes copied; with deep, its subtree too.
// Script properties of the node itself are not copied.
XmlData* copy_node(Vm& vm, XmlData* from) {
  XmlData* to = make_xml_node(vm, vm.new_object(from->self->proto()), from->type);
  to->name = from->name;
  to->value = from->value;
  for (const Property& p : from->attributes->properties())
    if (!p.getter && !p.setter) to->attributes->put(p.key, p.name, p.value, p.flags);
  return to;
}

Value clone_node(Vm& vm, const CallInfo& call) {
  XmlData* d = this_node(call);
  if (!d) return Value();
  XmlData* top = copy_node(vm, d);
  if (!vm.to_boolean(call.arg(0))) return Value(top->self);
  // Each copied node beside the node it copies, whose children are still to copy.
  std::vector<std::pair<XmlData*, XmlData*>> work = {{d, top}};
  while (!work.empty()) {
    // The pair is copied, not referenced, because pop_back destroys the entry.
    auto [from, to] = work.back();
    work.pop_back();
    for (Object* c : from->children) {
      XmlData* child = xml_data(Value(c));
      if (!child) continue;
      XmlData* copy = copy_node(vm, child);
      vm.charge(sizeof(Value));
      // Linked directly instead of through xml_insert: the copy is new, so it can have no old
      // parent, no loop and no childNodes to refresh. One pass adds all children of a node in
      // order, so the order in which the stack is worked off does not matter.
      to->children.push_back(copy->self);
      copy->parent = to->self;
      work.emplace_back(child, copy);
    }
  }
  return Value(top->self);
}

Value to_string(Vm& vm, const CallInfo& call) {
  XmlData* d = this_node(call);
  return d ? Value(xml_serialize(vm, d)) : Value("[object Object]");
}

void define_property(Vm& vm, Object* proto, std::string_view name, NativeFunction get,
                     NativeFunction set = nullptr) {
  // The property is hidden from enumeration and cannot be deleted. It holds no value of its own;
  // the getter finds the node through this.
  Property& p = proto->put(vm.key(name), name, Value(), kDontEnum | kDontDelete);
  p.getter = vm.new_native(get);
  p.setter = set ? vm.new_native(set) : nullptr;
}

}  // namespace

void install_xml_node(Vm& vm) {
  Object* proto = vm.new_object(vm.object_proto);
  FunctionObject* ctor = vm.new_native(node_ctor);
  link_constructor(vm, ctor, proto);
  vm.define(vm.global, "XMLNode", Value(ctor));
  define_property(vm, proto, "nodeType", get_type);
  define_property(vm, proto, "nodeName", get_name, set_name);
  define_property(vm, proto, "nodeValue", get_value, set_value);
  define_property(vm, proto, "parentNode", get_parent);
  define_property(vm, proto, "firstChild", get_first);
  define_property(vm, proto, "lastChild", get_last);
  define_property(vm, proto, "nextSibling", get_next);
  define_property(vm, proto, "previousSibling", get_previous);
  define_property(vm, proto, "childNodes", get_child_nodes);
  define_property(vm, proto, "attributes", get_attributes, set_attributes);
  define_property(vm, proto, "prefix", get_prefix);
  define_property(vm, proto, "localName", get_local_name);
  define_property(vm, proto, "namespaceURI", get_namespace_uri);
  vm.define_method(proto, "appendChild", append_child);
  vm.define_method(proto, "insertBefore", insert_before);
  vm.define_method(proto, "removeNode", remove_node);
  vm.define_method(proto, "cloneNode", clone_node);
  vm.define_method(proto, "hasChildNodes", has_child_nodes);
  vm.define_method(proto, "toString", to_string);
  vm.define_method(proto, "getNamespaceForPrefix", get_namespace_for_prefix);
  vm.define_method(proto, "getPrefixForNamespace", get_prefix_for_namespace);
}

}  // namespace vantorel::player::avm1::builtins
