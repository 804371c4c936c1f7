#pragma once
// The tree behind XMLNode and XML. A node scripts see is any object (one the parser made, or
// one a script built with new XML, new XMLNode or a subclass' super call); what makes it a
// node is the XmlData it carries in its primitive slot, which holds the node's type, name,
// value, attributes and its place in the tree.

#include <string>
#include <string_view>
#include <vector>

#include "player/avm1/vm.h"

namespace vantorel::player::avm1::builtins {

enum XmlNodeType : int { kElementNode = 1, kTextNode = 3 };

class XmlData : public Object {
 public:
  explicit XmlData(Object* self) : Object(nullptr), self(self) {}
  void refs(std::vector<Object*>& out) const override;

  Object* self;                    // the node as scripts see it
  int type = kElementNode;
  Value name = Value::null();      // an element's name; null for text and for a document
  Value value = Value::null();     // a text node's text
  Object* attributes = nullptr;    // a plain object, one property an attribute
  Object* parent = nullptr;
  std::vector<Object*> children;   // nodes (their self objects)
  ArrayObject* child_list = nullptr;  // childNodes: made on first use, refreshed on each change
  Value loaded;                    // a document's loaded (XML keeps it out of its own properties)
};

// The node data of a value; null when it is no node.
XmlData* xml_data(const Value& v);
// Makes o a node of that type (its attributes empty, no children).
XmlData* make_xml_node(Vm& vm, Object* o, int type);
// The object a constructor of nodes may make a node of: the one new built, or one that
// inherits the constructor's prototype (a subclass' super call); never any other this.
Object* node_to_build(Vm& vm, const CallInfo& call);
// A new node object of XMLNode.prototype as it is now.
XmlData* new_xml_node(Vm& vm, int type);

// Tree edits. Each keeps every node's childNodes array in step.
void xml_remove_from_parent(Vm& vm, XmlData* node);
// Inserts child before the child at index (at the end past the last); false, changing
// nothing, when child is parent itself or one of its ancestors.
bool xml_insert(Vm& vm, XmlData* parent, XmlData* child, size_t index);
void xml_clear_children(Vm& vm, XmlData* node);

// The node as toString writes it.
std::string xml_serialize(Vm& vm, XmlData* node);
// Text with & < > " ' written as entities, as toString writes text and attribute values.
std::string xml_escape(std::string_view text);

// What XML.parseXML found besides the tree.
struct XmlParseResult {
  int status = 0;  // 0, or the first error's code (-2 ... -10)
  std::string xml_decl;      // the <?xml ... ?> declarations, one after another
  bool has_xml_decl = false;
  std::string doctype;       // the last <!DOCTYPE ...>
  bool has_doctype = false;
};
// Parses text into children of document (which it empties first). What parsed before an
// error stays in the tree.
XmlParseResult xml_parse(Vm& vm, XmlData* document, std::string_view text, bool ignore_white);

}  // namespace vantorel::player::avm1::builtins
